# The CMake package: find_package(pixfold CONFIG) in other projects finds the
# commands, the frames converter, pixfold_add_frames() and the player
# (pixfold::player, compiled by the project for its target). A project that adds
# this source tree with add_subdirectory or FetchContent gets the same names,
# and one that points pixfold_DIR at this build folder finds the same package
# there, with the programs built here.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/pixfold_add_frames.cmake)

add_executable(pixfold::pixfold ALIAS pixfold)
add_executable(pixfold::pixunfold ALIAS pixunfold)
add_executable(pixfold::pixpack ALIAS pixpack)
add_executable(pixfold::frames ALIAS pixfold_frames)
set(pixfold_exported pixfold pixunfold pixpack pixfold_frames)
if(TARGET pixprep)  # where libpng was found
    add_executable(pixfold::pixprep ALIAS pixprep)
    list(APPEND pixfold_exported pixprep)
endif()
set_target_properties(pixfold_frames PROPERTIES EXPORT_NAME frames)

# 0.x releases: 0.3.y keeps what 0.3.0 offers; 0.4 may change it. The package
# holds only programs that run on the build machine and the player's sources,
# which the project compiles itself, so it fits a build for any target.
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/pixfoldConfigVersion.cmake
    COMPATIBILITY SameMinorVersion
    ARCH_INDEPENDENT)

export(TARGETS ${pixfold_exported} NAMESPACE pixfold:: FILE ${PROJECT_BINARY_DIR}/pixfoldTargets.cmake)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pixfoldConfig.cmake CONTENT [[
# find_package(pixfold CONFIG) with pixfold_DIR set to pixfold's build folder:
# the programs built there, and pixfold_add_frames() from its source tree.
include("${CMAKE_CURRENT_LIST_DIR}/pixfoldTargets.cmake")
include("@CMAKE_CURRENT_LIST_DIR@/pixfold_add_frames.cmake")
set(PIXFOLD_PLAYER_DIR "@PROJECT_SOURCE_DIR@/src/player")
include("@CMAKE_CURRENT_LIST_DIR@/pixfold_player.cmake")
]] @ONLY)

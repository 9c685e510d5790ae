# The CMake package: find_package(pixfold CONFIG) in other projects finds the
# installed commands and pixfold_add_frames(). A project that adds this source
# tree with add_subdirectory or FetchContent gets the same names.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/pixfold_add_frames.cmake)

add_executable(pixfold::pixfold ALIAS pixfold)
add_executable(pixfold::pixunfold ALIAS pixunfold)

# The package holds only commands that run on the build machine, so it lives
# under share/ and fits a build for any target: a cross build for a 32-bit
# microcontroller takes it as readily as a native one.
set(PIXFOLD_PACKAGE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/pixfold)

configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/pixfoldConfig.cmake.in
    ${PROJECT_BINARY_DIR}/pixfoldConfig.cmake
    INSTALL_DESTINATION ${PIXFOLD_PACKAGE_DIR})
# 0.x releases: 0.2.y keeps what 0.2.0 offers; 0.3 may change it.
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/pixfoldConfigVersion.cmake
    COMPATIBILITY SameMinorVersion
    ARCH_INDEPENDENT)

install(EXPORT pixfoldTargets NAMESPACE pixfold:: DESTINATION ${PIXFOLD_PACKAGE_DIR})
install(FILES
    ${PROJECT_BINARY_DIR}/pixfoldConfig.cmake
    ${PROJECT_BINARY_DIR}/pixfoldConfigVersion.cmake
    ${CMAKE_CURRENT_LIST_DIR}/pixfold_add_frames.cmake
    ${CMAKE_CURRENT_LIST_DIR}/pixfold_frame_to_c.cmake
    DESTINATION ${PIXFOLD_PACKAGE_DIR})

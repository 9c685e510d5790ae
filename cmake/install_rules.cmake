# What `cmake --install` lays down; included when PIXFOLD_INSTALL is on, by
# default only where pixfold is the top project. The package lives under
# share/, as it holds no code for the target; the frames converter is a
# program of the build, not a command, so it goes to libexec.
set(PIXFOLD_PACKAGE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/pixfold)
# The player's sources, for firmware to compile (pixfold::player in the
# package) or to copy into a build of its own.
set(PIXFOLD_PLAYER_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/pixfold/player)
install(FILES ${PROJECT_SOURCE_DIR}/src/player/pixfold_player.h ${PROJECT_SOURCE_DIR}/src/player/pixfold_player.c
    DESTINATION ${PIXFOLD_PLAYER_INSTALL_DIR})

install(TARGETS pixfold pixunfold EXPORT pixfoldTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pixfold_frames EXPORT pixfoldTargets RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pixfold)
install(FILES ${PROJECT_BINARY_DIR}/man/pixfold.1 ${PROJECT_BINARY_DIR}/man/pixunfold.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/pixfoldConfig.cmake.in
    ${PROJECT_BINARY_DIR}/install/pixfoldConfig.cmake
    INSTALL_DESTINATION ${PIXFOLD_PACKAGE_DIR}
    PATH_VARS PIXFOLD_PLAYER_INSTALL_DIR)
install(EXPORT pixfoldTargets NAMESPACE pixfold:: DESTINATION ${PIXFOLD_PACKAGE_DIR})
install(FILES
    ${PROJECT_BINARY_DIR}/install/pixfoldConfig.cmake
    ${PROJECT_BINARY_DIR}/pixfoldConfigVersion.cmake
    ${CMAKE_CURRENT_LIST_DIR}/pixfold_add_frames.cmake
    ${CMAKE_CURRENT_LIST_DIR}/pixfold_player.cmake
    ${PROJECT_SOURCE_DIR}/src/core/pixfold/settings.def
    DESTINATION ${PIXFOLD_PACKAGE_DIR})

# The page, where it is built: one file that opens from disk, so the
# package's copy works as it is, with nothing else installed.
if(TARGET page)
    install(FILES ${PROJECT_BINARY_DIR}/pixfold.html DESTINATION ${CMAKE_INSTALL_DATADIR}/pixfold)
endif()

# MIT asks for the notice to travel with every copy.
install(FILES LICENSE README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guides the README and the manual pages point to, where the README's
# links find them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")

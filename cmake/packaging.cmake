# Packages: `cpack` in the build folder makes a .deb and a .tar.gz of what
# `cmake --install` lays down. The .deb gets the files Debian puts beside
# every package from cmake/debian_files.cmake, run on the staged tree; before
# that, cmake/deb_tools.cmake makes sure the .deb can get its Depends:
# dpkg-shlibdeps (Debian's dpkg-dev) and file, without which CPack would
# leave them out.
set(PIXFOLD_PACKAGE_MAINTAINER "the pixfold developers <pixfold@example.org>"
    CACHE STRING "Maintainer named in the .deb and its changelog: name <address>")

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME pixfold)
set(CPACK_PACKAGE_VENDOR "the pixfold developers")
set(CPACK_PACKAGE_CONTACT "${PIXFOLD_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "256x64 1-bit BMP to page-addressed monochrome LCD frame converter")
set(CPACK_PACKAGE_DESCRIPTION "\
pixfold turns a 256 x 64 1-bit BMP into the 2048-byte frame of a monochrome
graphic LCD with a page-addressed controller: 8 pages of 256 column bytes,
least significant bit at the top. pixunfold turns a frame back into a BMP.
.
The CMake package lets a firmware build convert its pictures when it is
built: pixfold_add_frames() makes a static C library holding the frames as a
const array, for the host or for a microcontroller.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION embedded)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/deb_tools.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)
# Read by debian_files.cmake, which CPack runs without this project's variables.
set(CPACK_PIXFOLD_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PIXFOLD_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PIXFOLD_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PIXFOLD_MANUAL_PAGES pixfold.1 pixunfold.1 pixpack.1)
if(TARGET pixprep)
    list(APPEND CPACK_PIXFOLD_MANUAL_PAGES pixprep.1)
endif()

include(CPack)

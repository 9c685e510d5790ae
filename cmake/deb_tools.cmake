# Read by CPack before it starts each package, with CPACK_GENERATOR the one
# it is about to make. CPack lists the shared libraries the commands link in
# the .deb's Depends with dpkg-shlibdeps (Debian's dpkg-dev) and file; without
# them it would make the package with no Depends at all. Checked here, before
# anything is staged, so that this is the message the run stops with: a
# failure later, while packing, would add one of CPack's own about the
# packing itself.
cmake_policy(VERSION 3.25)
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
    find_program(FILE_COMMAND file)
    if(NOT DPKG_SHLIBDEPS OR NOT FILE_COMMAND)
        message(FATAL_ERROR "The .deb needs dpkg-shlibdeps and file to list its Depends; "
                            "on Debian and Ubuntu: sudo apt-get install dpkg-dev file")
    endif()
endif()

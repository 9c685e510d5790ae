# cmake -DFOLDER=<consumer build folder> -DMULTI_CONFIG=<bool> -P guest_check.cmake
#
# A project that added pixfold with add_subdirectory, and named no build type,
# still has none (nor a reordered configuration list), builds no pixfold
# example, and installs nothing of pixfold's.
file(STRINGS "${FOLDER}/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
if(MULTI_CONFIG)
    file(STRINGS "${FOLDER}/CMakeCache.txt" types REGEX "^CMAKE_CONFIGURATION_TYPES:")
    if(NOT types MATCHES "=Debug;")
        message(FATAL_ERROR "pixfold reordered the host's configurations: ${types}")
    endif()
elseif(NOT build_type MATCHES "=$")
    message(FATAL_ERROR "pixfold set the host's build type: ${build_type}")
endif()
if(EXISTS "${FOLDER}/pixfold/examples")
    message(FATAL_ERROR "pixfold's examples are part of the host's build")
endif()
set(prefix "${FOLDER}/guest-install")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${FOLDER}" --prefix "${prefix}" --config Release
    COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed "${prefix}/*")
if(installed)
    message(FATAL_ERROR "installing the host installed pixfold's files: ${installed}")
endif()
message(STATUS "the host's build type, configurations and install are its own")

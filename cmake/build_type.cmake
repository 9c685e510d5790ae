# Release unless the user asks for another build type; included only when
# pixfold is the top project, so a host's choice is never touched. A
# single-config generator takes CMAKE_BUILD_TYPE; Ninja Multi-Config builds
# CMAKE_DEFAULT_BUILD_TYPE when none is named; Visual Studio and Xcode build
# the first of CMAKE_CONFIGURATION_TYPES, which is put first only when the
# list is CMake's own default rather than one the user gave.
get_property(pixfold_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(pixfold_multi_config)
    if(CMAKE_GENERATOR STREQUAL "Ninja Multi-Config" AND NOT DEFINED CACHE{CMAKE_DEFAULT_BUILD_TYPE})
        set(CMAKE_DEFAULT_BUILD_TYPE Release CACHE STRING "Configuration a plain build builds")
    endif()
    if(CMAKE_CONFIGURATION_TYPES STREQUAL "Debug;Release;RelWithDebInfo"
       OR CMAKE_CONFIGURATION_TYPES STREQUAL "Debug;Release;MinSizeRel;RelWithDebInfo")
        list(REMOVE_ITEM CMAKE_CONFIGURATION_TYPES Release)
        list(PREPEND CMAKE_CONFIGURATION_TYPES Release)
        set(CMAKE_CONFIGURATION_TYPES "${CMAKE_CONFIGURATION_TYPES}" CACHE STRING "Configurations" FORCE)
    endif()
elseif(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

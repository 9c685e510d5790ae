# Release unless the user asks for another build type. A single-config
# generator takes CMAKE_BUILD_TYPE; a multi-config one (Visual Studio, Xcode,
# Ninja Multi-Config) picks the configuration at build time, so Release goes
# first in its list and, for Ninja Multi-Config, becomes what a plain
# `cmake --build` builds.
get_property(pixfold_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(pixfold_multi_config)
    if(NOT DEFINED CACHE{CMAKE_DEFAULT_BUILD_TYPE})
        set(CMAKE_DEFAULT_BUILD_TYPE Release CACHE STRING "Configuration a plain build builds")
    endif()
    list(REMOVE_ITEM CMAKE_CONFIGURATION_TYPES Release)
    list(PREPEND CMAKE_CONFIGURATION_TYPES Release)
    set(CMAKE_CONFIGURATION_TYPES "${CMAKE_CONFIGURATION_TYPES}" CACHE STRING "Configurations" FORCE)
elseif(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

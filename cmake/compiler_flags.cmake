# The flags of the project's targets, chosen by what this compiler and linker
# take rather than passed blindly: GCC and Clang on Linux, MinGW-w64, Apple
# Clang and MSVC (clang-cl counts as MSVC) each get their own set.
#
#   pixfold_warnings  every target, tests included
#   pixfold_product   what ships: the commands and the libraries they link
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# Adds each flag the compiler takes to `target`'s interface; -fno-rtti, which
# C compilers refuse, to C++ sources only.
function(pixfold_add_compile_flags_if_taken target)
    foreach(flag IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "pixfold_cxx_${flag}" result)
        check_cxx_compiler_flag("${flag}" ${result})
        if(${result} AND flag STREQUAL "-fno-rtti")
            target_compile_options(${target} INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
        elseif(${result})
            target_compile_options(${target} INTERFACE "${flag}")
        endif()
    endforeach()
endfunction()

# Adds each flag the linker takes; LINKER: flags are spelt for the linker the
# compiler drives.
function(pixfold_add_link_flags_if_taken target)
    foreach(flag IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "pixfold_link_${flag}" result)
        check_linker_flag(CXX "${flag}" ${result})
        if(${result})
            target_link_options(${target} INTERFACE "${flag}")
        endif()
    endforeach()
endfunction()

add_library(pixfold_warnings INTERFACE)
if(MSVC)
    target_compile_options(pixfold_warnings INTERFACE /W4 /permissive- /utf-8)
    # The standard C calls are what the code uses everywhere; MSVC would have
    # its own _s variants instead.
    target_compile_definitions(pixfold_warnings INTERFACE _CRT_SECURE_NO_WARNINGS)
else()
    target_compile_options(pixfold_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion)
endif()

# Instruments every target, tests included, with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run. The executables then
# load the sanitizer runtimes, so the checks of the release binaries' shape
# are left out.
option(PIXFOLD_SANITIZE "Build everything with ASan and UBSan" OFF)
if(PIXFOLD_SANITIZE)
    target_compile_options(pixfold_warnings INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(pixfold_warnings INTERFACE -fsanitize=address,undefined)
endif()

# A run is process start plus two small file operations, so the shipped code
# keeps start-up minimal: no exception or type tables, and no C++ runtime
# library loaded when nothing from it is used. It is hardened as distributions
# build: position-independent, stack protector, checked libc calls, and on ELF
# relocations made read-only before main runs.
add_library(pixfold_product INTERFACE)
target_link_libraries(pixfold_product INTERFACE pixfold_warnings)
if(MSVC)
    # The static C runtime: the usual DLL one is not part of Windows.
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    # The stack protector (/GS), ASLR and DEP are on by default; control-flow
    # guard is not.
    pixfold_add_compile_flags_if_taken(pixfold_product /GR- /guard:cf)
    pixfold_add_link_flags_if_taken(pixfold_product /guard:cf /CETCOMPAT)
else()
    pixfold_add_compile_flags_if_taken(pixfold_product -fno-exceptions -fno-rtti -fstack-protector-strong)
    target_compile_options(pixfold_product INTERFACE
        # glibc and MinGW-w64 check buffer sizes only in optimised code.
        "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    # MinGW-w64 keeps the stack protector's runtime in a library of its own,
    # which must be named when linking.
    pixfold_add_link_flags_if_taken(pixfold_product -fstack-protector-strong)
    # The C++ runtime, libgcc and the stack protector's library come as DLLs
    # that a Windows machine does not have; linked in, the executables need
    # only the system's own.
    if(MINGW)
        target_link_options(pixfold_product INTERFACE -static)
    endif()
    # ELF linkers; Apple's and the PE linker take none of these.
    pixfold_add_link_flags_if_taken(pixfold_product LINKER:--as-needed LINKER:-z,relro LINKER:-z,now)
endif()

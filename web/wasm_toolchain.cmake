# pixfold_find_wasm_compiler(<variable>)
#
# Sets <variable> to a clang++ that compiles C++20 against libc++'s headers
# for wasm32 and links with lld into a module without a C library, with
# PIXFOLD_WASM_COMPILE_FLAGS and PIXFOLD_WASM_LINK_FLAGS, the flags that do
# it; <variable> is false when there
# is none. A compiler found is cached, tried once on a small file that uses
# the same headers as the core library; none found is not, so configuring
# again after installing the packages finds them. Setting <variable> to
# <variable>-NOTFOUND leaves the page out.
include_guard(GLOBAL)

set(PIXFOLD_WASM_COMPILE_FLAGS
    --target=wasm32-wasi -std=c++20 -ffreestanding -Oz -mbulk-memory -fno-exceptions -fno-rtti
    # libc++'s strings and containers from its headers alone: no library of
    # it is linked.
    -D_LIBCPP_DISABLE_EXTERN_TEMPLATE)
set(PIXFOLD_WASM_LINK_FLAGS
    --target=wasm32-wasi -nostdlib
    # No start function: the page calls the exports. The stack goes first, so
    # that running past its end traps instead of overwriting data.
    -Wl,--no-entry -Wl,--strip-all -Wl,--stack-first -Wl,-z,stack-size=1048576)

function(pixfold_find_wasm_compiler variable)
    if(DEFINED CACHE{${variable}})
        return()
    endif()
    set(names clang++)
    foreach(version RANGE 20 14 -1)
        list(APPEND names clang++-${version})
    endforeach()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(PREPEND names "${CMAKE_CXX_COMPILER}")
    endif()
    set(probe_folder "${CMAKE_CURRENT_BINARY_DIR}/wasm_probe")
    file(WRITE "${probe_folder}/probe.cpp" "\
#include <algorithm>
#include <array>
#include <cstdint>
extern \"C\" __attribute__((export_name(\"probe\"))) std::uint32_t probe(std::uint32_t value)
{
    std::array<std::uint32_t, 2> values{value, 3};
    return *std::max_element(values.begin(), values.end());
}
")
    set(found "")
    foreach(name IN LISTS names)
        unset(candidate)
        find_program(candidate NAMES "${name}" NO_CACHE)
        if(NOT candidate)
            continue()
        endif()
        execute_process(
            COMMAND "${candidate}" ${PIXFOLD_WASM_COMPILE_FLAGS} ${PIXFOLD_WASM_LINK_FLAGS} -o "${probe_folder}/probe.wasm" "${probe_folder}/probe.cpp"
            RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        if(status EQUAL 0)
            set(found "${candidate}")
            break()
        endif()
    endforeach()
    if(found)
        set(${variable} "${found}" CACHE FILEPATH "clang++ that builds the page's WebAssembly module")
    else()
        set(${variable} "${variable}-NOTFOUND" PARENT_SCOPE)
    endif()
endfunction()

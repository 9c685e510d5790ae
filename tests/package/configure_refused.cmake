# include(configure_refused.cmake) in a script run with -DPIXFOLD_DIR=<pixfold
# build folder> -DGENERATOR=<generator>: the one way the package's scripts
# expect configuring a project to fail.
#
# configure_refused(<source> <build> <wanted> <result variable> [REGEX] [<cmake argument>...])
#
# Configures the project in <source> into <build> with GENERATOR, pixfold
# found in PIXFOLD_DIR. Sets <result variable> to nothing when that failed
# with a message holding <wanted> (plain text, or a regular expression with
# REGEX), and otherwise to what went wrong and CMake's output. CMake wraps
# long messages, so runs of spaces and line breaks count as one space in both.
function(configure_refused source build wanted result)
    cmake_parse_arguments(PARSE_ARGV 4 arg "REGEX" "" "")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}" "-Dpixfold_DIR=${PIXFOLD_DIR}"
                ${arg_UNPARSED_ARGUMENTS}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \n]+" " " joined "${output}")
    string(REGEX REPLACE "[ \n]+" " " wanted "${wanted}")
    if(arg_REGEX)
        string(REGEX MATCH "${wanted}" found "${joined}")
    else()
        string(FIND "${joined}" "${wanted}" at)
        set(found "")
        if(at GREATER_EQUAL 0)
            set(found TRUE)
        endif()
    endif()
    if(status EQUAL 0)
        set(${result} "configured, not refused:\n${output}" PARENT_SCOPE)
    elseif(found STREQUAL "")
        set(${result} "refused without \"${wanted}\":\n${output}" PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

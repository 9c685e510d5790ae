# cmake -DPIXFOLD_DIR=<pixfold build folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -DPIXPREP=<pixprep> -DEXAMPLE=<examples/animation> -P animation_example.cmake
#
# The animation example built for this computer against the build folder and
# run against the frames pixprep makes of its pictures, one after another:
# every frame it shows must be pixprep's, and it must send the display fewer
# bytes than the full frames.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${EXAMPLE}" -B "${WORK}/build" -G "${GENERATOR}" "-Dpixfold_DIR=${PIXFOLD_DIR}"
            -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the example does not configure:\n${output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" --parallel 2
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the example does not build:\n${output}")
endif()

file(GLOB pictures "${EXAMPLE}/pictures/*.png")
list(SORT pictures)
list(LENGTH pictures count)
set(frames "")
foreach(picture IN LISTS pictures)
    cmake_path(GET picture STEM stem)
    execute_process(COMMAND "${PIXPREP}" "${picture}" "${WORK}/${stem}.lcd" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND frames "${WORK}/${stem}.lcd")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E cat ${frames} OUTPUT_FILE "${WORK}/frames.lcd" COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND "${WORK}/build/animation" "${WORK}/frames.lcd"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
math(EXPR full "${count} * 2048")
if(NOT status EQUAL 0 OR NOT output MATCHES "^${count} frames shown as .* holds them, ([0-9]+) bytes sent to the display where full frames take ${full}\n$")
    message(FATAL_ERROR "the example said (status ${status}):\n${output}")
endif()
set(sent "${CMAKE_MATCH_1}")
if(NOT sent LESS full)
    message(FATAL_ERROR "the example sent ${sent} bytes, no fewer than the ${full} of full frames")
endif()
message(STATUS "${output}")

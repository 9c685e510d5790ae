# cmake -DPIXFOLD_DIR=<pixfold build folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -DPIXPREP=<pixprep> -DPIXFOLD=<pixfold> -DWRITE_PICTURES=<write_test_pictures>
#       -DEXAMPLE=<a BMP of pixfold's shape> [-DFORMATS=<a folder with photo.jpg and still.gif>]
#       -P firmware_frames.cmake
#
# A firmware project whose pixfold_add_frames() call takes PNG pictures (and
# a JPEG and a GIF, where FORMATS is given), with picture options for all of
# them and a picture's own, and a BMP: its frames
# must be the ones pixprep and pixfold write, in order. Then the picture
# options and properties it must refuse when the project is configured, a
# property whether it is set before the call or after it.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/pictures")
execute_process(COMMAND "${WRITE_PICTURES}" "${WORK}/pictures" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(COPY "${EXAMPLE}" DESTINATION "${WORK}/pictures")
cmake_path(GET EXAMPLE FILENAME example)
set(others "")
if(FORMATS)
    file(COPY "${FORMATS}/photo.jpg" "${FORMATS}/still.gif" DESTINATION "${WORK}/pictures")
    set(others "${WORK}/pictures/photo.jpg ${WORK}/pictures/still.gif")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../package/configure_refused.cmake")

function(write_project project body)
    file(MAKE_DIRECTORY "${WORK}/${project}")
    file(WRITE "${WORK}/${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(${project} LANGUAGES C)
find_package(pixfold CONFIG REQUIRED)
${body}
")
endfunction()

function(configure project body result)
    write_project(${project} "${body}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${WORK}/${project}" -B "${WORK}/${project}/build" -G "${GENERATOR}"
                "-Dpixfold_DIR=${PIXFOLD_DIR}" -DPIXFOLD_FRAMES_EMBED=INCBIN
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \n]+" " " output "${output}")  # CMake wraps long messages
    set(${result} "${status}" PARENT_SCOPE)
    set(${result}_output "${output}" PARENT_SCOPE)
endfunction()

set(pictures "${WORK}/pictures")
# A picture's properties count whether they are set before the call or after it.
configure(shots "
set_source_files_properties(${pictures}/colour-soft.png PROPERTIES PIXFOLD_DITHER floyd-steinberg PIXFOLD_FLIP ON
                            PIXFOLD_AUTO_LEVELS ON PIXFOLD_BRIGHTNESS 130)
pixfold_add_frames(shots THRESHOLD 100 INVERT MIRROR BACKGROUND black ROTATE 270 GAMMA 180
    PICTURES ${pictures}/drawing.png ${pictures}/colour-soft.png ${pictures}/${example} ${pictures}/drawing.png
             ${pictures}/drawing-on-transparent.png ${others})
set_source_files_properties(../pictures/colour-soft.png PROPERTIES PIXFOLD_FIT fill PIXFOLD_ANCHOR_X 0 PIXFOLD_ANCHOR_Y 100)
set_source_files_properties(${pictures}/drawing-on-transparent.png PROPERTIES PIXFOLD_ROTATE 90 PIXFOLD_ROTATE_180 ON)
" configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the project with PNG pictures did not configure:\n${configured_output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/shots/build" RESULT_VARIABLE built
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "the project with PNG pictures did not build:\n${output}")
endif()

set(expected "")
# Each run a picture and pixprep's options, separated by commas.
set(common "-t,100,-i,--mirror,--background=black,--rotate=270,--gamma=180")
set(runs "drawing.png,${common}"
         "colour-soft.png,${common},--flip,--dither=floyd-steinberg,--fit=fill,--anchor-x=0,--anchor-y=100,--auto-levels,--brightness=130"
         "${example}" "drawing.png,${common}" "drawing-on-transparent.png,${common},--rotate=90,--rotate-180")
if(FORMATS)
    list(APPEND runs "photo.jpg,${common}" "still.gif,${common}")
endif()
foreach(run IN LISTS runs)
    string(REPLACE "," ";" run "${run}")
    list(POP_FRONT run picture)
    if(picture MATCHES "\\.(png|jpg|gif)$")
        execute_process(COMMAND "${PIXPREP}" ${run} "${pictures}/${picture}" "${WORK}/frame.lcd" COMMAND_ERROR_IS_FATAL ANY)
    else()
        execute_process(COMMAND "${PIXFOLD}" "${pictures}/${picture}" "${WORK}/frame.lcd" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(READ "${WORK}/frame.lcd" frame HEX)
    string(APPEND expected "${frame}")
endforeach()
file(READ "${WORK}/shots/build/pixfold_frames/shots/shots.frames" frames HEX)
if(NOT frames STREQUAL expected)
    message(FATAL_ERROR "the firmware's frames are not the ones pixprep and pixfold write")
endif()
list(LENGTH runs count)
message(STATUS "${count} frames match pixprep's and pixfold's")

set(failures 0)
foreach(case IN ITEMS
        "THRESHOLD 256 is not a whole number from 0 to 255|pixfold_add_frames(f THRESHOLD 256 PICTURES ${pictures}/drawing.png)"
        "DITHER floyd is none of none, floyd-steinberg, atkinson or bayer|pixfold_add_frames(f DITHER floyd PICTURES ${pictures}/drawing.png)"
        "FIT crop is none of stretch, fit or fill|pixfold_add_frames(f FIT crop PICTURES ${pictures}/drawing.png)"
        "BACKGROUND grey is none of white or black|pixfold_add_frames(f BACKGROUND grey PICTURES ${pictures}/drawing.png)"
        "ROTATE 45 is none of 0, 90, 180 or 270|pixfold_add_frames(f ROTATE 45 PICTURES ${pictures}/drawing.png)"
        "ANCHOR_X 101 is not a whole number from 0 to 100|pixfold_add_frames(f ANCHOR_X 101 PICTURES ${pictures}/drawing.png)"
        "the picture's PIXFOLD_ROTATE -90 is none of 0, 90, 180 or 270: ${pictures}/drawing.png|pixfold_add_frames(f ${pictures}/drawing.png)\nset_source_files_properties(${pictures}/drawing.png PROPERTIES PIXFOLD_ROTATE -90)"
        "the picture's PIXFOLD_ANCHOR_Y 50% is not a whole number from 0 to 100: ${pictures}/drawing.png|set_source_files_properties(${pictures}/drawing.png PROPERTIES PIXFOLD_ANCHOR_Y 50%)\npixfold_add_frames(f ${pictures}/drawing.png)"
        "PIXFOLD_ROTATE is set on a picture that is not a PNG; a BMP becomes its frame as it is: ${pictures}/${example}|set_source_files_properties(${pictures}/${example} PROPERTIES PIXFOLD_ROTATE 180)\npixfold_add_frames(f ${pictures}/${example})"
        "GAMMA 9 is not a whole number from 10 to 500|pixfold_add_frames(f GAMMA 9 PICTURES ${pictures}/drawing.png)"
        "the picture's PIXFOLD_BRIGHTNESS -20 is not a whole number from 0 to 400: ${pictures}/drawing.png|set_source_files_properties(${pictures}/drawing.png PROPERTIES PIXFOLD_BRIGHTNESS -20)\npixfold_add_frames(f ${pictures}/drawing.png)"
        "the picture's PIXFOLD_AUTO_LEVELS sometimes is neither ON nor OFF: ${pictures}/drawing.png|pixfold_add_frames(f ${pictures}/drawing.png)\nset_source_files_properties(${pictures}/drawing.png PROPERTIES PIXFOLD_AUTO_LEVELS sometimes)"
        "with options, the pictures follow PICTURES|pixfold_add_frames(f INVERT ${pictures}/drawing.png)"
        "PIXFOLD_FIT is set on a picture that is not a PNG; a BMP becomes its frame as it is: ${pictures}/${example}|set_source_files_properties(${pictures}/${example} PROPERTIES PIXFOLD_FIT fill)\npixfold_add_frames(f ${pictures}/${example})"
        "PIXFOLD_DITHER is set on a picture that is not a PNG; a BMP becomes its frame as it is: ${pictures}/${example}|pixfold_add_frames(f ${pictures}/drawing.png ${pictures}/${example})\nset_source_files_properties(${pictures}/${example} PROPERTIES PIXFOLD_DITHER none)"
        "the picture's PIXFOLD_THRESHOLD -1 is not a whole number from 0 to 255: ${pictures}/drawing.png|set_source_files_properties(${pictures}/drawing.png PROPERTIES PIXFOLD_THRESHOLD -1)\npixfold_add_frames(f ${pictures}/drawing.png)"
        "the picture's PIXFOLD_THRESHOLD 999 is not a whole number from 0 to 255: ${pictures}/drawing.png|pixfold_add_frames(f ${pictures}/drawing.png)\nset_source_files_properties(${pictures}/drawing.png PROPERTIES PIXFOLD_THRESHOLD 999)"
        "the picture's PIXFOLD_FIT crop is none of stretch, fit or fill: ${pictures}/drawing.png|pixfold_add_frames(f ../pictures/drawing.png)\nset_source_files_properties(../pictures/drawing.png PROPERTIES PIXFOLD_FIT crop)"
        "the picture's PIXFOLD_INVERT maybe is neither ON nor OFF: ${pictures}/drawing.png|pixfold_add_frames(f ${pictures}/drawing.png)\nset_source_files_properties(${pictures}/drawing.png PROPERTIES PIXFOLD_INVERT maybe)")
    string(FIND "${case}" "|" bar)
    string(SUBSTRING "${case}" 0 ${bar} message)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${case}" ${bar} -1 body)
    write_project(refused "${body}")
    configure_refused("${WORK}/refused" "${WORK}/refused/build" "${message}" problem -DPIXFOLD_FRAMES_EMBED=INCBIN)
    file(REMOVE_RECURSE "${WORK}/refused")
    if(NOT problem STREQUAL "")
        message(SEND_ERROR "${problem}\n${body}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures EQUAL 0)
    message(STATUS "every wrong picture option refused")
endif()

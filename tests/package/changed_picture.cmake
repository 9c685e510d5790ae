# cmake -DPIXFOLD_DIR=<pixfold build folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -DPICTURE=<a BMP of pixfold's shape> -DCHANGING_PICTURE=<changing_picture library>
#       -P changed_picture.cmake
#
# A picture saved again while the build converts it, after pixfold-frames has
# read it: had that build taken the frame it read, its frames file would be
# newer than the picture, and no later build would convert the picture again.
# The build fails instead, naming the picture and leaving the frames file as
# it was, and the next build converts the picture as it is now; the one after
# does nothing. The picture is changed by the preloaded library, at the
# moment the build's pixfold-frames opens the next picture.
file(REMOVE_RECURSE "${WORK}")
set(project "${WORK}/project")
set(build "${WORK}/build")
set(frames_file "${build}/pixfold_frames/frames/frames.frames")
file(MAKE_DIRECTORY "${project}")
file(COPY_FILE "${PICTURE}" "${project}/first.bmp")
file(COPY_FILE "${PICTURE}" "${project}/second.bmp")
file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(changed LANGUAGES C)
find_package(pixfold CONFIG REQUIRED)
pixfold_add_frames(frames first.bmp second.bmp)
")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${build}" -G "${GENERATOR}" "-Dpixfold_DIR=${PIXFOLD_DIR}"
    -DPIXFOLD_FRAMES_EMBED=INCBIN COMMAND_ERROR_IS_FATAL ANY)

# A build, which "succeeds" or "fails" as `outcome` says, converting the
# pictures or not; one that does otherwise ends the test. The command that
# starts it is ARGN before cmake --build.
function(build outcome expect_conversion)
    execute_process(COMMAND ${ARGN} "${CMAKE_COMMAND}" --build "${build}" RESULT_VARIABLE status
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(FIND "${output}" "converting" converted)
    if(outcome STREQUAL "succeeds" AND NOT status EQUAL 0)
        message(FATAL_ERROR "the build failed:\n${output}")
    elseif(outcome STREQUAL "fails" AND status EQUAL 0)
        message(FATAL_ERROR "the build succeeded:\n${output}")
    elseif(expect_conversion AND converted LESS 0)
        message(FATAL_ERROR "the build converted nothing:\n${output}")
    elseif(NOT expect_conversion AND converted GREATER_EQUAL 0)
        message(FATAL_ERROR "a build with nothing changed converted the pictures:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

build(succeeds TRUE)
file(READ "${frames_file}" first_frames HEX)

# The picture as it is read: the example with a byte more, the same frame.
file(READ "${PICTURE}" example HEX)
file(APPEND "${project}/first.bmp" "x")
# The picture as it is saved during the build, a byte shorter: all its pixel
# bytes 0, palette index 0 everywhere, every frame bit set.
string(SUBSTRING "${example}" 0 124 header)
string(REPEAT "00" 2048 black)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${header}${black}")
execute_process(COMMAND printf "${escaped}" OUTPUT_FILE "${WORK}/black.bmp" COMMAND_ERROR_IS_FATAL ANY)

build(fails TRUE "${CMAKE_COMMAND}" -E env "LD_PRELOAD=${CHANGING_PICTURE}" "CHANGE_WHEN_OPENING=${project}/second.bmp"
      "CHANGE_PICTURE=${project}/first.bmp" "CHANGE_TO=${WORK}/black.bmp")
file(READ "${project}/first.bmp" saved HEX)
if(NOT saved STREQUAL "${header}${black}")
    message(FATAL_ERROR "the picture was not saved again during the build:\n${output}")
endif()
string(FIND "${output}" "${project}/first.bmp: changed while it was converted; build again" named)
if(named LESS 0)
    message(FATAL_ERROR "the failed build does not name the changed picture:\n${output}")
endif()
file(READ "${frames_file}" frames HEX)
if(NOT frames STREQUAL first_frames)
    message(FATAL_ERROR "the failed build changed the frames file")
endif()

build(succeeds TRUE)
string(REPEAT "ff" 2048 all_lit)
string(SUBSTRING "${first_frames}" 4096 4096 second_frame)
file(READ "${frames_file}" frames HEX)
if(NOT frames STREQUAL "${all_lit}${second_frame}")
    message(FATAL_ERROR "after the failed build, the frames are not those of the pictures as they are")
endif()
build(succeeds FALSE)
message(STATUS "${GENERATOR}: the build that read a changed picture failed naming it; the next converted it")

# cmake -DPIXFOLD=<pixfold> -DPICTURE=<picture.bmp> -DFRAME=<frame.lcd> -DINITIALIZER=<frame.inc>
#       -DDEPFILE=<frame.d> -P pixfold_frame_to_c.cmake
#
# One build step of pixfold_add_frames: pixfold turns the picture into the
# frame, and the frame's bytes become the body of a C array initializer.
# pixfold leaves its output alone when it cannot read the picture, so both
# files are removed first: a failed step then leaves nothing that a later
# build could take for this picture's frame.
cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS PIXFOLD PICTURE FRAME INITIALIZER DEPFILE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "pixfold_frame_to_c.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE "${FRAME}" "${INITIALIZER}")
# Written first, so the build tool knows the picture even from a failed step.
string(REPLACE " " "\\ " initializer_path "${INITIALIZER}")
string(REPLACE " " "\\ " picture_path "${PICTURE}")
file(WRITE "${DEPFILE}" "${initializer_path}: ${picture_path}\n")
execute_process(
    COMMAND "${PIXFOLD}" "${PICTURE}" "${FRAME}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE error)
if(NOT status EQUAL 0)
    file(REMOVE "${FRAME}")
    # Indented, the line is printed as it is, not wrapped: "<picture>: <pixfold's message>".
    message(FATAL_ERROR "pixfold could not convert a picture:\n  ${PICTURE}: ${error}${output}")
endif()
file(SIZE "${FRAME}" size)
if(NOT size EQUAL 2048)
    message(FATAL_ERROR "pixfold made ${size} bytes instead of 2048 of ${PICTURE}")
endif()

# 16 bytes a line, "        0x00, 0x1f, ...,", the last line ending too:
# C wants a line break at the end of every file it includes.
file(READ "${FRAME}" hex HEX)
string(REPEAT "[0-9a-f]" 32 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n" lines "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " lines "${lines}")
string(REPLACE ", \n" ",\n        " lines "        ${lines}")
string(REGEX REPLACE " +$" "" lines "${lines}")

# Written under another name and renamed, so that an interrupted step leaves
# no half-written initializer.
file(WRITE "${INITIALIZER}.part" "${lines}")
file(RENAME "${INITIALIZER}.part" "${INITIALIZER}")

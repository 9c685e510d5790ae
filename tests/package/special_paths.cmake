# cmake -DPIXFOLD_DIR=<pixfold build folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -DPIXFOLD=<pixfold> -DPICTURE=<a picture> -P special_paths.cmake
#
# Pictures whose paths hold characters that build files must escape ($, #, %,
# quotes, spaces, wildcards, non-ASCII; a colon and brackets where the
# generator takes them), in a project under a C# folder: the first build
# converts them, a second does nothing, and after one picture changed the
# library holds its new frame.
# Make takes a '#' in the project's folder, which the Makefile generator
# writes as it is, for a comment: there the C# project is refused when it is
# configured, naming its folder, and the pictures are built in a project
# beside it. With any generator, a build folder under C# is refused.
file(REMOVE_RECURSE "${WORK}")
set(sharp_project "${WORK}/C#/frames")
set(project "${sharp_project}")
if(GENERATOR MATCHES "Makefiles")
    set(project "${WORK}/C/frames")
endif()
set(folders "dollar$x" "hash#x" "per%cent" "single'quote" "double\"quote" "with space" "paren(x)"
    "amp&x" "écran" "tick`x" "eq=x" "a$<b" "star*x" "what?x")
if(NOT GENERATOR MATCHES "Makefiles")
    list(APPEND folders "colon:x" "brack[et]")
endif()
set(pictures "")
foreach(folder IN LISTS folders)
    string(MAKE_C_IDENTIFIER "${folder}" stem)
    file(MAKE_DIRECTORY "${project}/${folder}")
    file(COPY_FILE "${PICTURE}" "${project}/${folder}/${stem}.bmp" ONLY_IF_DIFFERENT)
    list(APPEND pictures "${folder}/${stem}.bmp")
endforeach()
list(GET pictures 0 changed)
set(arguments "")
foreach(picture IN LISTS pictures)
    string(REPLACE "\\" "\\\\" picture "${picture}")
    string(REPLACE "\"" "\\\"" picture "${picture}")
    string(REPLACE "$" "\\$" picture "${picture}")
    string(APPEND arguments " \"${picture}\"")
endforeach()
file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(special LANGUAGES C)
find_package(pixfold CONFIG REQUIRED)
pixfold_add_frames(frames PICTURES${arguments})
")

include("${CMAKE_CURRENT_LIST_DIR}/configure_refused.cmake")
function(expect_refused source build wanted)
    configure_refused("${source}" "${build}" "${wanted}" problem)
    if(NOT problem STREQUAL "")
        message(FATAL_ERROR "configuring ${source} in ${build}: ${problem}")
    endif()
endfunction()
if(NOT project STREQUAL sharp_project)
    file(COPY "${project}/CMakeLists.txt" DESTINATION "${sharp_project}")
    expect_refused("${sharp_project}" "${WORK}/sharp_build" "pixfold_add_frames(frames): the project's folder \
holds a '#', which CMake's Makefile generator cannot write into its Makefiles; build with Ninja, or move the \
project: ${sharp_project}")
endif()
expect_refused("${project}" "${WORK}/C#/build" "pixfold_add_frames(frames): the build folder holds a '#', which \
CMake does not allow in the path of a file a build step makes; build in another folder: ${WORK}/C#/build")

set(build "${WORK}/build")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${build}" -G "${GENERATOR}" "-Dpixfold_DIR=${PIXFOLD_DIR}"
    -DPIXFOLD_FRAMES_EMBED=INCBIN COMMAND_ERROR_IS_FATAL ANY)

function(build expect_conversion)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" RESULT_VARIABLE status
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the build failed:\n${output}")
    endif()
    string(FIND "${output}" "converting" converted)
    if(expect_conversion AND converted LESS 0)
        message(FATAL_ERROR "the build converted nothing:\n${output}")
    elseif(NOT expect_conversion AND (converted GREATER_EQUAL 0 OR output MATCHES "Building|Linking"))
        message(FATAL_ERROR "a build with nothing changed did work:\n${output}")
    endif()
endfunction()

build(TRUE)
build(FALSE)
build(FALSE)

# A different picture in place of the first: the frames file holds its frame.
execute_process(COMMAND "${PIXFOLD}" "${PICTURE}" "${WORK}/example.lcd" COMMAND_ERROR_IS_FATAL ANY)
file(READ "${PICTURE}" bmp HEX)
string(SUBSTRING "${bmp}" 0 124 header)
string(REPEAT "00" 2048 black)
file(WRITE "${WORK}/black.hex" "${header}${black}")
# The pixel bytes all 0: palette index 0 everywhere, every frame bit set.
file(READ "${WORK}/black.hex" hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
execute_process(COMMAND printf "${escaped}" OUTPUT_FILE "${project}/${changed}")
build(TRUE)
file(READ "${build}/pixfold_frames/frames/frames.frames" frames HEX LIMIT 2048)
string(REPEAT "ff" 2048 all_lit)
if(NOT frames STREQUAL all_lit)
    message(FATAL_ERROR "after the picture changed, the library's first frame is not its new frame")
endif()
build(FALSE)
list(LENGTH pictures count)
message(STATUS "${count} paths: converted once, then quiet; a changed picture gives its new frame")

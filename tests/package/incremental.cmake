# cmake -DPIXFOLD_DIR=<pixfold build folder> -DWORK=<scratch folder> -DPICTURE=<a BMP of pixfold's shape>
#       -P incremental.cmake
#
# A project whose program, another target, includes the header of
# pixfold_add_frames' library, with Ninja and with Unix Makefiles: a clean
# parallel build makes the header before the program is compiled; a changed
# picture then rebuilds the library and leaves the program's object alone,
# as the header is the same; another picture changes the header, and the
# program is compiled again. Both ways of putting frames in are taken.
file(REMOVE_RECURSE "${WORK}")
set(project "${WORK}/project")
file(MAKE_DIRECTORY "${project}")
file(COPY_FILE "${PICTURE}" "${project}/first.bmp")
file(COPY_FILE "${PICTURE}" "${project}/second.bmp")
file(WRITE "${project}/user.c" "#include \"frames.h\"
int main(void) { return frames[FRAMES_SECOND][0] == frames[FRAMES_FIRST][0] && FRAMES_COUNT >= 2 ? 0 : 1; }
")
file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(incremental LANGUAGES C)
find_package(pixfold CONFIG REQUIRED)
add_executable(user user.c)
target_link_libraries(user PRIVATE frames)
include(pictures.cmake)
")

function(check condition what)
    if(NOT (${condition}))
        message(SEND_ERROR "${case}: ${what}")
    endif()
endfunction()

function(build)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --parallel 4
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${case}: the build failed:\n${output}")
    endif()
endfunction()

foreach(generator IN ITEMS Ninja "Unix Makefiles")
    foreach(embed IN ITEMS INCBIN C)
        string(MAKE_C_IDENTIFIER "${generator}_${embed}" case)
        set(build "${WORK}/${case}")
        file(WRITE "${project}/pictures.cmake" "pixfold_add_frames(frames first.bmp second.bmp)\n")
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${build}" -G "${generator}" "-Dpixfold_DIR=${PIXFOLD_DIR}"
                    "-DPIXFOLD_FRAMES_EMBED=${embed}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${case}: not configured:\n${output}")
        endif()
        build()
        set(object "${build}/CMakeFiles/user.dir/user.c.o")
        set(library "${build}/libframes.a")
        file(TIMESTAMP "${object}" compiled "%s%f")
        file(TIMESTAMP "${library}" archived "%s%f")
        check("DEFINED;compiled" "no object ${object}")

        # Timestamps of a second's resolution tell nothing within the second.
        execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
        file(COPY_FILE "${PICTURE}" "${project}/first.bmp")
        file(APPEND "${project}/first.bmp" "changed")  # newer, and longer than the 2110 bytes pixfold reads
        build()
        file(TIMESTAMP "${object}" after_picture "%s%f")
        file(TIMESTAMP "${library}" rearchived "%s%f")
        check("after_picture;STREQUAL;compiled" "a changed picture compiled the program again")
        check("NOT;rearchived;STREQUAL;archived" "a changed picture did not rebuild the library")

        execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
        file(WRITE "${project}/pictures.cmake" "pixfold_add_frames(frames first.bmp second.bmp first.bmp)\n")
        build()
        file(TIMESTAMP "${object}" after_header "%s%f")
        check("NOT;after_header;STREQUAL;compiled" "a changed header did not compile the program again")
        execute_process(COMMAND "${build}/user" RESULT_VARIABLE status)
        check("status;EQUAL;0" "the program did not run")
        message(STATUS "${case}: as expected")
    endforeach()
endforeach()

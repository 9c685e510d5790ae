# pixfold_add_frames(<name> <picture.bmp>...)
#
# Makes the static C library <name>: its header <name>.h declares
#   <NAME>_<STEM>   the index of each picture, in the order given,
#   <NAME>_COUNT    how many there are,
#   extern const unsigned char <name>[<NAME>_COUNT][2048];
# and the library holds the frame pixfold makes of each picture. The pictures
# are converted when the project is built, each by its own build step, so a
# changed picture is converted again on the next build, and only that one.
#
# The header and the C file only depend on the arguments, so they are written
# when the project is configured; the frames are bytes pasted into the C file
# by #include, one initializer file per picture.
include_guard(GLOBAL)

function(pixfold_add_frames name)
    set(pictures ${ARGN})
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "pixfold_add_frames: \"${name}\" is not a C identifier; it names the array")
    endif()
    if(NOT pictures)
        message(FATAL_ERROR "pixfold_add_frames(${name}): no pictures given")
    endif()
    if(NOT CMAKE_C_COMPILER_LOADED)
        message(FATAL_ERROR "pixfold_add_frames(${name}): the library is C; enable it with project(... LANGUAGES C) "
                            "or enable_language(C)")
    endif()
    if(NOT TARGET pixfold::pixfold)
        message(FATAL_ERROR "pixfold_add_frames(${name}): no pixfold::pixfold; use find_package(pixfold) first")
    endif()

    string(TOUPPER "${name}" prefix)
    # Next to this file, in the source tree and in an installed package alike.
    set(to_c "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pixfold_frame_to_c.cmake")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/pixfold_frames/${name}")
    set(header_name "${name}.h")
    set(guard "PIXFOLD_FRAMES_${prefix}_H")

    # Every name the header defines, so that two pictures, or a picture and
    # the count or the guard, cannot silently share one.
    set(defined "${prefix}_COUNT" "${guard}")
    set(defined_by "the count" "the include guard")

    set(index_lines "")
    set(include_lines "")
    set(initializers "")
    list(LENGTH pictures count)
    set(index 0)
    foreach(picture IN LISTS pictures)
        cmake_path(ABSOLUTE_PATH picture BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        cmake_path(GET picture STEM LAST_ONLY stem)
        string(REGEX REPLACE "[^A-Za-z0-9_]" "_" stem "${stem}")
        string(TOUPPER "${stem}" stem)
        set(constant "${prefix}_${stem}")
        list(FIND defined "${constant}" taken)
        if(taken GREATER_EQUAL 0)
            list(GET defined_by ${taken} other)
            # Indented, the line is printed whole rather than wrapped.
            message(FATAL_ERROR "pixfold_add_frames(${name}): rename a picture; two names would be one:\n"
                                "  ${picture} would define ${constant}, which is already ${other}")
        endif()
        list(APPEND defined "${constant}")
        list(APPEND defined_by "the index of ${picture}")

        string(TOLOWER "${stem}" file_stem)
        set(frame "${folder}/frames/${file_stem}.lcd")
        set(initializer "${folder}/frames/${file_stem}.inc")
        cmake_path(RELATIVE_PATH picture BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE shown)
        # The picture is a dependency the step itself names in a depfile, not
        # one given here: the build tool then runs the step when the picture is
        # missing, so that pixfold reports it as it reports a short one,
        # instead of stopping with a message of its own. CMP0116 is set so that
        # Ninja reads the depfile alike whatever policies the calling project sets.
        set(depfile "${folder}/frames/${file_stem}.d")
        cmake_policy(PUSH)
        cmake_policy(SET CMP0116 NEW)
        add_custom_command(
            OUTPUT "${initializer}"
            BYPRODUCTS "${frame}"
            COMMAND "${CMAKE_COMMAND}"
                "-DPIXFOLD=$<TARGET_FILE:pixfold::pixfold>"
                "-DPICTURE=${picture}"
                "-DFRAME=${frame}"
                "-DINITIALIZER=${initializer}"
                "-DDEPFILE=${depfile}"
                -P "${to_c}"
            DEPENDS pixfold::pixfold "${to_c}"
            DEPFILE "${depfile}"
            COMMENT "pixfold ${shown}"
            VERBATIM)
        cmake_policy(POP)
        list(APPEND initializers "${initializer}")

        string(APPEND index_lines "#define ${constant} ${index}\n")
        string(APPEND include_lines "    {\n#include \"frames/${file_stem}.inc\"\n    },\n")
        math(EXPR index "${index} + 1")
    endforeach()

    _pixfold_write_if_changed("${folder}/include/${header_name}" "\
/* Made by pixfold_add_frames(${name}) from ${count} pictures; do not edit. */
#ifndef ${guard}
#define ${guard}

${index_lines}#define ${prefix}_COUNT ${count}

#ifdef __cplusplus
extern \"C\" {
#endif

/* One 2048-byte LCD frame per picture, in the order they were given. */
extern const unsigned char ${name}[${prefix}_COUNT][2048];

#ifdef __cplusplus
}
#endif

#endif
")
    _pixfold_write_if_changed("${folder}/${name}.c" "\
/* Made by pixfold_add_frames(${name}) from ${count} pictures; do not edit. */
#include \"${header_name}\"

const unsigned char ${name}[${prefix}_COUNT][2048] = {
${include_lines}};
")

    add_library(${name} STATIC "${folder}/${name}.c" ${initializers})
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${folder}/include>")
    # The C file includes every initializer; its object is remade when one changes.
    set_source_files_properties("${folder}/${name}.c" PROPERTIES OBJECT_DEPENDS "${initializers}")
endfunction()

# Rewriting an unchanged file would make the build compile it again.
function(_pixfold_write_if_changed path content)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

# pixfold_add_frames(<name> [ALIGN <bytes>] [SECTION <section>] [PROGMEM]
#                    [THRESHOLD <0-255>] [DITHER <method>] [FIT <mode>]
#                    [INVERT] [ROTATE_180]
#                    PICTURES <picture.bmp|picture.png|.jpg|.gif|.webp>...)
# pixfold_add_frames(<name> <picture>...)   the same, with no options
#
# Makes the static C library <name>: its header <name>.h declares
#   <NAME>_<STEM>   the index of each picture, in the order given; a picture
#                   given again (an animation returning to a frame) keeps the
#                   index of its first place,
#   <NAME>_COUNT    how many frames there are,
#   extern const unsigned char <name>[<NAME>_COUNT][2048];
# and the library holds the frame pixfold makes of each picture.
#   ALIGN <bytes>      the array starts at a multiple of <bytes>, a power of
#                      two (for a DMA controller that needs it)
#   SECTION <section>  the array is placed in the named section (external or
#                      QSPI flash, as the linker script lays it out)
#   PROGMEM            on AVR the array stays in flash (.progmem.data), read
#                      with pgm_read_byte(); other targets ignore it
#
# A BMP of pixfold's shape becomes the frame pixfold makes of it. A PNG, JPEG,
# GIF or WebP (its name ends in .png, .jpg, .jpeg, .gif or .webp) of any size
# is prepared as pixprep prepares it, within the limits, memory and time
# pixprep(1) gives under Pictures, which needs a pixfold built with libpng
# (pixfold::pixprep exists) and the format's library; each picture is one
# frame, so an animated GIF is refused. Its settings,
# pixprep's, are the call's picture options, and a picture's own source file
# properties override them, set anywhere in the directory that makes the
# call, before the call or after it (they are read when the directory is
# done):
#   THRESHOLD <0-255>  PIXFOLD_THRESHOLD    lit where darker; 128 by default
#   DITHER <method>    PIXFOLD_DITHER       none, floyd-steinberg, atkinson, bayer
#   FIT <mode>         PIXFOLD_FIT          stretch, fit, fill
#   INVERT             PIXFOLD_INVERT       ON or OFF (or CMake's other words
#   ROTATE_180         PIXFOLD_ROTATE_180   for true and false: YES, 1, ...)
# for example
#   set_source_files_properties(photo.png PROPERTIES PIXFOLD_DITHER floyd-steinberg)
# A wrong value, or such a property on a BMP, is refused when the project is
# configured, naming the picture and the property.
#
# The pictures are converted when the project is built, all of one call by
# one step of pixfold-frames, which depends on every picture: a picture made
# by another build step is made first, and a changed picture makes the step
# run again. A step that fails (a picture it cannot read, or one that is not
# a regular file) leaves the frames file as it was, so the next build runs it
# again; so does one during which a picture changed after it was read, which
# names the picture. The header and the C file depend only on the arguments,
# the picture list on them and the pictures' properties; all three are
# written when the project is configured, the list once the directory is
# done. A picture path the generator's build rules cannot name, and a
# picture that is there and is not a regular file (a folder, a named pipe, a
# device), are refused then, naming the picture.
#
# The frames reach the library in one of two ways (PIXFOLD_FRAMES_EMBED):
#   INCBIN  the assembler takes the frames file whole with .incbin, through
#           a GNU C top-level asm statement (GCC, Clang on ELF targets); the
#           build then never compiles the bytes;
#   C       the frames are string literals in ISO C, for every compiler
#           (MSVC, IAR, Keil included);
#   AUTO    INCBIN where a check shows the C compiler takes it, else C.
include_guard(GLOBAL)

set(PIXFOLD_FRAMES_EMBED AUTO CACHE STRING
    "How pixfold_add_frames() puts frames into a library: AUTO, INCBIN (GNU assembler) or C (any compiler)")
set_property(CACHE PIXFOLD_FRAMES_EMBED PROPERTY STRINGS AUTO INCBIN C)

function(pixfold_add_frames name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "PROGMEM;INVERT;ROTATE_180" "ALIGN;SECTION;THRESHOLD;DITHER;FIT" "PICTURES")
    set(call "pixfold_add_frames(${name})")
    if(arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "${call}: ${arg_KEYWORDS_MISSING_VALUES} needs a value")
    endif()
    if(DEFINED arg_PICTURES)
        if(DEFINED arg_UNPARSED_ARGUMENTS)
            message(FATAL_ERROR "${call}: unexpected arguments before PICTURES: ${arg_UNPARSED_ARGUMENTS}")
        endif()
        set(pictures "${arg_PICTURES}")
    elseif(arg_PROGMEM OR arg_INVERT OR arg_ROTATE_180 OR DEFINED arg_ALIGN OR DEFINED arg_SECTION
           OR DEFINED arg_THRESHOLD OR DEFINED arg_DITHER OR DEFINED arg_FIT)
        message(FATAL_ERROR "${call}: with options, the pictures follow PICTURES")
    else()
        set(pictures "${arg_UNPARSED_ARGUMENTS}")
    endif()

    _pixfold_check_identifier("${call}" "${name}")
    if(NOT pictures)
        message(FATAL_ERROR "${call}: no pictures given")
    endif()
    if(DEFINED arg_ALIGN)
        if(NOT arg_ALIGN MATCHES "^[1-9][0-9]*$" OR arg_ALIGN GREATER 1048576)
            message(FATAL_ERROR "${call}: ALIGN ${arg_ALIGN} is not a number of bytes")
        endif()
        math(EXPR low_bits "${arg_ALIGN} & (${arg_ALIGN} - 1)")
        if(NOT low_bits EQUAL 0)
            message(FATAL_ERROR "${call}: ALIGN ${arg_ALIGN} is not a power of two")
        endif()
    endif()
    if(DEFINED arg_SECTION AND NOT arg_SECTION MATCHES "^[A-Za-z_.][A-Za-z0-9_.]*$")
        message(FATAL_ERROR "${call}: SECTION \"${arg_SECTION}\" is not a section name (letters, digits, _ and .)")
    endif()
    if(DEFINED arg_SECTION AND arg_PROGMEM)
        message(FATAL_ERROR "${call}: PROGMEM places the frames in .progmem.data; it does not go with SECTION")
    endif()
    # The settings of every PNG picture unless its own properties say otherwise.
    set(settings_THRESHOLD 128)
    set(settings_DITHER none)
    set(settings_FIT stretch)
    set(settings_INVERT 0)
    set(settings_ROTATE_180 0)
    foreach(option IN ITEMS THRESHOLD DITHER FIT)
        if(DEFINED arg_${option})
            _pixfold_picture_setting("${call}" ${option} "${arg_${option}}" settings_${option} "")
        endif()
    endforeach()
    foreach(option IN ITEMS INVERT ROTATE_180)
        if(arg_${option})
            set(settings_${option} 1)
        endif()
    endforeach()
    if(NOT CMAKE_C_COMPILER_LOADED)
        message(FATAL_ERROR "${call}: the library is C; enable it with project(... LANGUAGES C) "
                            "or enable_language(C)")
    endif()
    if(NOT TARGET pixfold::frames)
        message(FATAL_ERROR "${call}: no pixfold::frames; use find_package(pixfold) first")
    endif()
    if(NOT TARGET pixfold::pixprep AND pictures MATCHES "\\.([Pp][Nn][Gg]|[Jj][Pp][Ee]?[Gg]|[Gg][Ii][Ff]|[Ww][Ee][Bb][Pp])(;|$)")
        _pixfold_refuse_png("${call}" "${pictures}")
    endif()

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/pixfold_frames/${name}")
    _pixfold_check_folders("${call}" "${folder}")
    _pixfold_check_paths("${call}" "${pictures}")
    _pixfold_name_pictures("${call}" "${name}" "${pictures}")
    _pixfold_check_files("${call}" "${firsts}")
    list(LENGTH pictures count)

    _pixfold_write_sources("${name}" "${folder}" "${count}" "${index_lines}"
                           "${arg_ALIGN}" "${arg_SECTION}" "${arg_PROGMEM}")

    # The picture list gives each picture's settings, which its source file
    # properties may change anywhere in this directory, after this call too:
    # it is written once the directory is done.
    set(list_file "${folder}/pictures.txt")
    set_property(GLOBAL PROPERTY _PIXFOLD_FRAMES_${name}_CALL "${call}")
    set_property(GLOBAL PROPERTY _PIXFOLD_FRAMES_${name}_LIST_FILE "${list_file}")
    set_property(GLOBAL PROPERTY _PIXFOLD_FRAMES_${name}_SETTINGS
        "${settings_THRESHOLD} ${settings_DITHER} ${settings_FIT} ${settings_INVERT} ${settings_ROTATE_180}")
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _pixfold_write_picture_list ${name})")

    add_custom_command(
        OUTPUT "${frames}"
        COMMAND "$<TARGET_FILE:pixfold::frames>" ${format} "${list_file}" "${frames}"
        DEPENDS ${firsts} "${list_file}" pixfold::frames
        COMMENT "pixfold_add_frames(${name}): converting ${count} pictures"
        VERBATIM)

    add_library(${name} STATIC "${folder}/${name}.c" "${frames}")
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${folder}/include>")
    # The assembler or the preprocessor reads the frames file; the object is
    # remade when it changes.
    set_source_files_properties("${folder}/${name}.c" PROPERTIES OBJECT_DEPENDS "${frames}")
endfunction()

# Sets, in the caller, `pictures` to the pictures' full paths, `firsts` to
# each picture's first place's path and `index_lines` to the header's
# #define of each, and claims every name the header defines for the whole
# configure run, refusing one that two pictures, or a picture and the count,
# the guard or another call, would share. What is done for every picture is
# done on whole lists where CMake can, and the lists built one picture at a
# time grow as properties, which CMake appends to in place: a variable is
# copied whole on each append, which makes a call cost more per picture the
# more pictures it takes.
function(_pixfold_name_pictures call name pictures)
    string(TOUPPER "${name}" prefix)
    set(key _PIXFOLD_FRAMES_${name})
    foreach(list IN ITEMS PICTURES INDICES INDEX_LINES)
        set_property(GLOBAL PROPERTY ${key}_${list} "")
    endforeach()
    # Relative paths are taken from this directory; a path with a . or ..
    # in it, doubled slashes or (on Windows) backslashes is normalized.
    if(NOT CMAKE_HOST_WIN32 AND NOT pictures MATCHES "(^|[;/])[.][.]?(/|;|$)|//|^;|;;|;$")
        list(TRANSFORM pictures PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
    else()
        foreach(picture IN LISTS pictures)
            cmake_path(ABSOLUTE_PATH picture BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
            set_property(GLOBAL APPEND PROPERTY ${key}_PICTURES "${picture}")
        endforeach()
        get_property(pictures GLOBAL PROPERTY ${key}_PICTURES)
    endif()
    set_property(GLOBAL PROPERTY ${key}_PICTURES "${pictures}")
    set(firsts "${pictures}")
    list(REMOVE_DUPLICATES firsts)

    # The constant of a picture: its file name without its last extension,
    # made a C identifier, in upper case, after the prefix.
    list(TRANSFORM firsts REPLACE "^.*/" "" OUTPUT_VARIABLE constants)
    list(TRANSFORM constants REPLACE "^(.+)\\.[^.]*$" "\\1")
    list(TRANSFORM constants REPLACE "[^A-Za-z0-9]+" "_")
    list(TRANSFORM constants REPLACE "^_|_$" "")
    list(TRANSFORM constants TOUPPER)
    list(TRANSFORM constants PREPEND "${prefix}_")
    # A stem made empty is an empty element, which a one-element list loses.
    list(LENGTH firsts unique)
    list(LENGTH constants named)
    if(NOT named EQUAL unique OR ";${constants};" MATCHES ";${prefix}_;")
        foreach(picture IN LISTS firsts)
            cmake_path(GET picture STEM LAST_ONLY stem)
            if(NOT stem MATCHES "[A-Za-z0-9]")
                message(FATAL_ERROR "${call}: the file name of\n  ${picture}\n"
                                    "has no letter or digit to name its constant; rename it")
            endif()
        endforeach()
    endif()
    set(names "${name}" "${prefix}_COUNT" "PIXFOLD_FRAMES_${prefix}_H" ${constants})
    set(distinct "${names}")
    list(REMOVE_DUPLICATES distinct)
    if(NOT distinct STREQUAL names)
        _pixfold_refuse_one_name("${call}" "${name}" "${firsts}" "${constants}")
    endif()
    get_property(claimed GLOBAL PROPERTY PIXFOLD_FRAMES_NAMES)
    set(distinct ${claimed} ${names})
    list(REMOVE_DUPLICATES distinct)
    list(LENGTH distinct new)
    list(LENGTH claimed old)
    list(LENGTH names own)
    math(EXPR old "${old} + ${own}")
    if(NOT new EQUAL old)
        _pixfold_refuse_claimed("${call}" "${names}" "${firsts}")
    endif()
    set_property(GLOBAL APPEND PROPERTY PIXFOLD_FRAMES_NAMES ${names})
    set_property(GLOBAL APPEND PROPERTY PIXFOLD_FRAMES_CALLS ${name})
    set_property(GLOBAL PROPERTY ${key}_WHERE "${call} in ${CMAKE_CURRENT_LIST_FILE}")
    set_property(GLOBAL PROPERTY ${key}_NAMES "${names}")
    set_property(GLOBAL PROPERTY ${key}_FIRSTS "${firsts}")

    # A picture given again keeps the index of its first place.
    list(LENGTH pictures count)
    set(index 0)
    if(count EQUAL unique)
        foreach(constant IN LISTS constants)
            set_property(GLOBAL APPEND_STRING PROPERTY ${key}_INDEX_LINES "#define ${constant} ${index}\n")
            math(EXPR index "${index} + 1")
        endforeach()
    else()
        foreach(picture IN LISTS pictures)
            if(NOT DEFINED "_pixfold_first_${picture}")
                set("_pixfold_first_${picture}" TRUE)
                set_property(GLOBAL APPEND PROPERTY ${key}_INDICES ${index})
            endif()
            math(EXPR index "${index} + 1")
        endforeach()
        get_property(indices GLOBAL PROPERTY ${key}_INDICES)
        foreach(constant index IN ZIP_LISTS constants indices)
            set_property(GLOBAL APPEND_STRING PROPERTY ${key}_INDEX_LINES "#define ${constant} ${index}\n")
        endforeach()
    endif()
    get_property(index_lines GLOBAL PROPERTY ${key}_INDEX_LINES)
    foreach(variable IN ITEMS pictures firsts index_lines)
        set(${variable} "${${variable}}" PARENT_SCOPE)
    endforeach()
endfunction()

# Refuses the first picture of a call whose constant is already a name the
# call defines.
function(_pixfold_refuse_one_name call name firsts constants)
    string(TOUPPER "${name}" prefix)
    set(defined_as_${name} "the array")
    set(defined_as_${prefix}_COUNT "the count")
    set(defined_as_PIXFOLD_FRAMES_${prefix}_H "the include guard")
    foreach(constant picture IN ZIP_LISTS constants firsts)
        if(DEFINED defined_as_${constant})
            # Indented, the line is printed whole rather than wrapped.
            message(FATAL_ERROR "${call}: rename a picture; two names would be one:\n"
                                "  ${picture} would define ${constant}, which is already ${defined_as_${constant}}")
        endif()
        set(defined_as_${constant} "the index of ${picture}")
    endforeach()
endfunction()

# Refuses the first name of a call that an earlier call defines, for example
# menu's MAIN_ICON and menu_main's ICON, both MENU_MAIN_ICON, naming both.
function(_pixfold_refuse_claimed call names firsts)
    get_property(calls GLOBAL PROPERTY PIXFOLD_FRAMES_CALLS)
    set(descriptions "the array" "the count" "the include guard")
    foreach(picture IN LISTS firsts)
        list(APPEND descriptions "the index of ${picture}")
    endforeach()
    foreach(defined description IN ZIP_LISTS names descriptions)
        foreach(other IN LISTS calls)
            get_property(other_names GLOBAL PROPERTY _PIXFOLD_FRAMES_${other}_NAMES)
            list(FIND other_names "${defined}" position)
            if(position EQUAL -1)
                continue()
            endif()
            get_property(where GLOBAL PROPERTY _PIXFOLD_FRAMES_${other}_WHERE)
            if(position LESS 3)
                list(GET descriptions ${position} other_description)
            else()
                get_property(other_firsts GLOBAL PROPERTY _PIXFOLD_FRAMES_${other}_FIRSTS)
                math(EXPR position "${position} - 3")
                list(GET other_firsts ${position} other_picture)
                set(other_description "the index of ${other_picture}")
            endif()
            message(FATAL_ERROR "two calls would define ${defined}; rename a picture or one of the libraries:\n"
                                "  ${where}, as ${other_description}\n"
                                "  ${call} in ${CMAKE_CURRENT_LIST_FILE}, as ${description}")
        endforeach()
    endforeach()
endfunction()

# Writes the library's header and C file (each only when it changes) and sets,
# in the caller, `frames` to the file the build step makes and `format` to
# the form pixfold-frames writes it in.
function(_pixfold_write_sources name folder count index_lines align section progmem)
    string(TOUPPER "${name}" prefix)
    set(guard "PIXFOLD_FRAMES_${prefix}_H")
    _pixfold_write_if_changed("${folder}/include/${name}.h" "\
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

    _pixfold_embedding(embedding)
    math(EXPR size "${count} * 2048")
    set(head "/* Made by pixfold_add_frames(${name}) from ${count} pictures; do not edit. */\n#include \"${name}.h\"\n\n")
    if(embedding STREQUAL "INCBIN")
        set(frames "${folder}/${name}.frames")
        set(format binary)
        _pixfold_incbin_source(source "${name}" "${frames}" "${size}" "${align}" "${section}" "${progmem}")
    else()
        set(frames "${folder}/${name}.frames.inc")
        set(format c)
        _pixfold_c_source(source "${name}" "${name}.frames.inc" "${align}" "${section}" "${progmem}")
    endif()
    _pixfold_write_if_changed("${folder}/${name}.c" "${head}${source}")
    set(frames "${frames}" PARENT_SCOPE)
    set(format "${format}" PARENT_SCOPE)
endfunction()

# Writes the picture list of pixfold_add_frames(<name>) when its directory is
# done: a picture's line is its path for a BMP; for a PNG its settings (the
# call's, each overridden by the picture's own property), a tab and its path.
# A property that is wrong, or set on a BMP, is refused, naming the picture.
function(_pixfold_write_picture_list name)
    set(key _PIXFOLD_FRAMES_${name})
    get_property(call GLOBAL PROPERTY ${key}_CALL)
    get_property(pictures GLOBAL PROPERTY ${key}_PICTURES)
    get_property(firsts GLOBAL PROPERTY ${key}_FIRSTS)
    get_property(settings GLOBAL PROPERTY ${key}_SETTINGS)
    get_property(list_file GLOBAL PROPERTY ${key}_LIST_FILE)
    # Only a picture CMake keeps a source file for can have properties.
    _pixfold_source_file_probe(probe)
    set(known "${firsts}")
    if(probe)
        set_property(GLOBAL PROPERTY ${key}_KNOWN "")
        foreach(picture IN LISTS firsts)
            get_source_file_property(generated "${picture}" GENERATED)
            if(NOT generated STREQUAL "NOTFOUND")
                set_property(GLOBAL APPEND PROPERTY ${key}_KNOWN "${picture}")
            endif()
        endforeach()
        get_property(known GLOBAL PROPERTY ${key}_KNOWN)
    endif()
    set(own "")
    foreach(picture IN LISTS known)
        _pixfold_own_line("${call}" "${picture}" "${settings}" line)
        if(NOT line STREQUAL "")
            string(MD5 picture_key "${picture}")
            set(own_line_${picture_key} "${line}")
            set(own TRUE)
        endif()
    endforeach()
    if(own)
        set_property(GLOBAL PROPERTY ${key}_LINES "")
        foreach(picture IN LISTS pictures)
            string(MD5 picture_key "${picture}")
            if(DEFINED own_line_${picture_key})
                set_property(GLOBAL APPEND PROPERTY ${key}_LINES "${own_line_${picture_key}}")
            elseif(picture MATCHES "\\.([Pp][Nn][Gg]|[Jj][Pp][Ee]?[Gg]|[Gg][Ii][Ff]|[Ww][Ee][Bb][Pp])$")
                set_property(GLOBAL APPEND PROPERTY ${key}_LINES "${settings}\t${picture}")
            else()
                set_property(GLOBAL APPEND PROPERTY ${key}_LINES "${picture}")
            endif()
        endforeach()
        get_property(pictures GLOBAL PROPERTY ${key}_LINES)
    else()
        list(TRANSFORM pictures PREPEND "${settings}\t" REGEX "\\.[Pp][Nn][Gg]$")
    endif()
    list(JOIN pictures "\n" text)
    _pixfold_write_if_changed("${list_file}" "${text}\n")
endfunction()

# Whether get_source_file_property(... GENERATED) tells the pictures that
# may hold properties from those that cannot: CMake answers NOTFOUND for a
# file it keeps no source file for, one that nothing has set a property of,
# and 0 or 1 for every other. One read a picture then spares five. Asked once
# a configure run, of two files of its own; where CMake answers otherwise,
# every property of every picture is read.
function(_pixfold_source_file_probe out)
    get_property(probe GLOBAL PROPERTY _PIXFOLD_FRAMES_SOURCE_FILE_PROBE)
    if("${probe}" STREQUAL "")
        set(known "${CMAKE_BINARY_DIR}/CMakeFiles/pixfold_probe/known")
        set_source_files_properties("${known}" PROPERTIES PIXFOLD_PROBE 1)
        get_source_file_property(known "${known}" GENERATED)
        get_source_file_property(unknown "${CMAKE_BINARY_DIR}/CMakeFiles/pixfold_probe/unknown" GENERATED)
        set(probe OFF)
        if(NOT known STREQUAL "NOTFOUND" AND unknown STREQUAL "NOTFOUND")
            set(probe ON)
        endif()
        set_property(GLOBAL PROPERTY _PIXFOLD_FRAMES_SOURCE_FILE_PROBE ${probe})
    endif()
    set(${out} ${probe} PARENT_SCOPE)
endfunction()

# The array's name becomes a C identifier, upper-cased the prefix of macros.
function(_pixfold_check_identifier call name)
    # Words a C or C++ compiler would not take as the array's name.
    set(keywords
        alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t
        class co_await co_return co_yield compl concept const const_cast consteval constexpr constinit continue
        decltype default delete do double dynamic_cast else enum explicit export extern false float for friend
        goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
        protected public register reinterpret_cast requires restrict return short signed sizeof static
        static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
        typeof typeof_unqual union unsigned using virtual void volatile wchar_t while xor xor_eq main)
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "${call}: \"${name}\" is not a C identifier; it names the array")
    endif()
    if(name IN_LIST keywords)
        message(FATAL_ERROR "${call}: \"${name}\" is a C or C++ keyword or names main(); "
                            "choose another name for the array")
    endif()
    if(name MATCHES "^_" OR name MATCHES "__" OR name MATCHES "_$")
        message(FATAL_ERROR "${call}: \"${name}\" would give reserved identifiers (leading, trailing or "
                            "double underscores); choose another name for the array")
    endif()
endfunction()

# A path the build rules of this generator cannot name is refused here, rather
# than rebuilt on every build or taken for another file.
function(_pixfold_check_path call picture)
    set(reason "")
    string(ASCII 1 first_control)
    string(ASCII 31 last_control)
    string(ASCII 127 delete)
    if(picture MATCHES "[${first_control}-${last_control}${delete}]")
        set(reason "a control character")
    elseif(picture MATCHES ";")
        set(reason "a semicolon, which CMake takes for a list separator")
    elseif(picture MATCHES "[|]")
        set(reason "a '|', which Ninja and make read as a separator in a rule's list of files")
    elseif(picture MATCHES "[$]<.*>")
        set(reason "a '$<' and then a '>', which CMake takes for a generator expression")
    elseif(NOT CMAKE_HOST_WIN32 AND picture MATCHES "\\\\")
        set(reason "a backslash, which CMake's build rules turn into a slash")
    elseif(CMAKE_GENERATOR MATCHES "Makefiles" AND NOT CMAKE_HOST_WIN32 AND picture MATCHES ":")
        set(reason "a colon, which make takes for a rule separator (Ninja takes it)")
    elseif(CMAKE_GENERATOR MATCHES "^(Unix|MinGW|MSYS) Makefiles$" AND picture MATCHES "\\[.*]")
        set(reason "a '[' and then a ']', which make takes for a wildcard that may name another file (Ninja takes them)")
    endif()
    if(reason)
        message(FATAL_ERROR "${call}: a picture's path holds ${reason}; rename it or its folder:\n  ${picture}")
    endif()
endfunction()

# The paths of all the pictures asked about at once; only where one of them
# may hold what _pixfold_check_path refuses are they checked one by one.
function(_pixfold_check_paths call pictures)
    string(ASCII 1 first_control)
    string(ASCII 31 last_control)
    string(ASCII 127 delete)
    set(suspect "[${first_control}-${last_control}${delete}|\\\\]|[$]<")
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        string(APPEND suspect "|[:[]")
    endif()
    if(pictures MATCHES "${suspect}")
        foreach(picture IN LISTS pictures)
            _pixfold_check_path("${call}" "${picture}")
        endforeach()
    endif()
endfunction()

# A call with PNG pictures, to a pixfold built without libpng.
function(_pixfold_refuse_png call pictures)
    foreach(picture IN LISTS pictures)
        if(picture MATCHES "\\.([Pp][Nn][Gg]|[Jj][Pp][Ee]?[Gg]|[Gg][Ii][Ff]|[Ww][Ee][Bb][Pp])$")
            cmake_path(ABSOLUTE_PATH picture BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
            message(FATAL_ERROR "${call}: PNG pictures need a pixfold built with libpng, which this one was not "
                                "(on Debian and Ubuntu: apt-get install libpng-dev, then build pixfold again):\n"
                                "  ${picture}")
        endif()
    endforeach()
endfunction()

# A picture that is there when the project is configured and is not a regular
# file is refused here, naming it: the build would wait forever on a named
# pipe or a device, and a folder is no picture. pixfold-frames refuses one
# that a build step makes. Outside Windows one find(1) asks about all the
# pictures of the call (their paths are full, so none reads as an option),
# since CMake cannot tell a named pipe from a file; a missing picture, which
# a build step may make, is no answer.
function(_pixfold_check_files call pictures)
    set(found "")
    if(CMAKE_HOST_WIN32)
        foreach(picture IN LISTS pictures)
            if(IS_DIRECTORY "${picture}")
                set(found "is a folder, not a file\n${picture}")
                break()
            endif()
        endforeach()
    else()
        execute_process(
            COMMAND sh -c [[
picture=$(find -H "$@" -prune ! -type f -print 2>/dev/null | head -n 1)
[ -n "$picture" ] || exit 0
if [ -d "$picture" ]; then kind='is a folder, not a file'
elif [ -p "$picture" ]; then kind='is a named pipe, not a file'
elif [ -b "$picture" ] || [ -c "$picture" ]; then kind='is a device, not a file'
elif [ -S "$picture" ]; then kind='is a socket, not a file'
else kind='is not a regular file'
fi
printf '%s\n%s' "$kind" "$picture"]] sh ${pictures}
            OUTPUT_VARIABLE found RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            set(found "")  # no shell to ask; pixfold-frames refuses such a picture all the same
        endif()
    endif()
    if(NOT found STREQUAL "")
        string(FIND "${found}" "\n" end)
        string(SUBSTRING "${found}" 0 ${end} kind)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${found}" ${end} -1 picture)
        message(FATAL_ERROR "${call}: a picture ${kind}:\n  ${picture}")
    endif()
endfunction()

# The value of a picture option as pixfold-frames takes it, or a refusal: of
# the call's option, or, with `picture`, of that picture's own property.
function(_pixfold_picture_setting call option value out picture)
    set(what "${option} ${value}")
    set(where "")
    if(NOT picture STREQUAL "")
        set(what "the picture's PIXFOLD_${option} ${value}")
        set(where ":\n  ${picture}")
    endif()
    if(option STREQUAL "THRESHOLD")
        if(NOT value MATCHES "^[0-9]+$" OR value GREATER 255)
            message(FATAL_ERROR "${call}: ${what} is not a whole number from 0 to 255${where}")
        endif()
        math(EXPR value "${value}")  # no leading zeros
    elseif(option STREQUAL "DITHER")
        if(NOT value MATCHES "^(none|floyd-steinberg|atkinson|bayer)$")
            message(FATAL_ERROR "${call}: ${what} is none of none, floyd-steinberg, atkinson or bayer${where}")
        endif()
    elseif(option STREQUAL "FIT")
        if(NOT value MATCHES "^(stretch|fit|fill)$")
            message(FATAL_ERROR "${call}: ${what} is none of stretch, fit or fill${where}")
        endif()
    else()
        # A property is one of CMake's words for true or false; any other
        # word would be taken for true.
        string(TOUPPER "${value}" word)
        if(NOT word MATCHES "^(1|ON|YES|TRUE|Y|0|OFF|NO|FALSE|N)$")
            message(FATAL_ERROR "${call}: ${what} is neither ON nor OFF${where}")
        endif()
        if(word MATCHES "^(1|ON|YES|TRUE|Y)$")
            set(value 1)
        else()
            set(value 0)
        endif()
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The picture list's line for a picture with its own properties, each read
# and checked; empty for a picture with none.
function(_pixfold_own_line call picture settings out)
    set(options THRESHOLD DITHER FIT INVERT ROTATE_180)
    string(REPLACE " " ";" settings "${settings}")
    set(line "")
    set(own FALSE)
    foreach(option value IN ZIP_LISTS options settings)
        get_source_file_property(property "${picture}" PIXFOLD_${option})
        if(NOT property STREQUAL "NOTFOUND")
            if(NOT picture MATCHES "\\.([Pp][Nn][Gg]|[Jj][Pp][Ee]?[Gg]|[Gg][Ii][Ff]|[Ww][Ee][Bb][Pp])$")
                message(FATAL_ERROR "${call}: PIXFOLD_${option} is set on a picture that is not a PNG; "
                                    "a BMP becomes its frame as it is:\n  ${picture}")
            endif()
            _pixfold_picture_setting("${call}" ${option} "${property}" value "${picture}")
            set(own TRUE)
        endif()
        string(APPEND line "${value} ")
    endforeach()
    if(own)
        string(STRIP "${line}" line)
        set(${out} "${line}\t${picture}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# The project's own folders, where this generator or CMake cannot build in
# them: better refused here, naming the folder, than failing in the build.
function(_pixfold_check_folders call frames_folder)
    if(frames_folder MATCHES "#")
        message(FATAL_ERROR "${call}: the build folder holds a '#', which CMake does not allow in the path of "
                            "a file a build step makes; build in another folder:\n  ${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    # The Makefile generators write these two folders into the Makefile as
    # they are, so make takes a '#' in them for a comment, and the check of
    # the build system that starts every build fails in the shell.
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        foreach(folder IN ITEMS "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
            if(folder MATCHES "#")
                message(FATAL_ERROR "${call}: the project's folder holds a '#', which CMake's Makefile generator "
                                    "cannot write into its Makefiles; build with Ninja, or move the "
                                    "project:\n  ${folder}")
            endif()
        endforeach()
    endif()
endfunction()

# INCBIN or C, as PIXFOLD_FRAMES_EMBED asks; AUTO tries .incbin once per build
# folder with this C compiler and its flags.
function(_pixfold_embedding out)
    if(PIXFOLD_FRAMES_EMBED STREQUAL "INCBIN" OR PIXFOLD_FRAMES_EMBED STREQUAL "C")
        set(${out} "${PIXFOLD_FRAMES_EMBED}" PARENT_SCOPE)
        return()
    elseif(NOT PIXFOLD_FRAMES_EMBED STREQUAL "AUTO")
        message(FATAL_ERROR "PIXFOLD_FRAMES_EMBED is ${PIXFOLD_FRAMES_EMBED}; it takes AUTO, INCBIN or C")
    endif()
    if(NOT DEFINED CACHE{PIXFOLD_FRAMES_INCBIN_WORKS})
        set(check "${CMAKE_BINARY_DIR}/CMakeFiles/pixfold_incbin_check")
        file(WRITE "${check}/four.bin" "four")
        _pixfold_incbin_source(source pixfold_incbin_check "${check}/four.bin" 4 "" "" "")
        file(WRITE "${check}/check.c" "${source}")
        set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
        try_compile(works "${check}/build" SOURCES "${check}/check.c" OUTPUT_VARIABLE log)
        set(PIXFOLD_FRAMES_INCBIN_WORKS "${works}" CACHE INTERNAL "The C compiler takes pixfold_add_frames' .incbin")
        if(works)
            message(STATUS "pixfold_add_frames: frames by .incbin")
        else()
            message(STATUS "pixfold_add_frames: frames as C string literals (the compiler takes no GNU .incbin)")
        endif()
    endif()
    if(PIXFOLD_FRAMES_INCBIN_WORKS)
        set(${out} INCBIN PARENT_SCOPE)
    else()
        set(${out} C PARENT_SCOPE)
    endif()
endfunction()

# A C file whose top-level asm statement defines the symbol <name> as the
# bytes of the frames file. ELF only: other object formats name symbols and
# sections differently, and take the C form.
function(_pixfold_incbin_source out name frames size align section progmem)
    _pixfold_asm_quoted(quoted "${frames}")
    if(section STREQUAL "")
        set(section ".rodata.${name}")
    endif()
    set(balign "")
    if(NOT align STREQUAL "")
        set(balign "    \"\\t.balign ${align}\\n\"\n")
    endif()
    set(choose_section "#define PIXFOLD_FRAMES_SECTION \"${section}\"\n")
    if(progmem)
        set(choose_section "\
#if defined(__AVR__)
#define PIXFOLD_FRAMES_SECTION \".progmem.data\"
#else
${choose_section}#endif
")
    endif()
    set(${out} "\
#if !defined(__ELF__)
#error \"these frames are built for ELF targets; configure with -DPIXFOLD_FRAMES_EMBED=C\"
#endif
${choose_section}
/* The frames file, made by pixfold-frames, taken whole by the assembler. */
__asm__(
    \"\\t.pushsection \" PIXFOLD_FRAMES_SECTION \",\\\"a\\\",%progbits\\n\"
${balign}    \"\\t.globl ${name}\\n\"
    \"\\t.type ${name}, %object\\n\"
    \"\\t.size ${name}, ${size}\\n\"
    \"${name}:\\n\"
    \"\\t.incbin \\\"${quoted}\\\"\\n\"
    \"\\t.popsection\\n\");
" PARENT_SCOPE)
endfunction()

# A path as an assembler string inside a C string literal: backslashes and
# quotes escaped twice, every byte outside printable ASCII as a C octal
# escape, so the file is plain ASCII whatever the path.
function(_pixfold_asm_quoted out path)
    string(HEX "${path}" hex)
    string(LENGTH "${hex}" length)
    set(quoted "")
    set(position 0)
    while(position LESS length)
        string(SUBSTRING "${hex}" ${position} 2 byte)
        math(EXPR value "0x${byte}")
        if(value EQUAL 92)       # backslash
            string(APPEND quoted "\\\\\\\\")
        elseif(value EQUAL 34)   # double quote
            string(APPEND quoted "\\\\\\\"")
        elseif(value LESS 32 OR value GREATER 126 OR value EQUAL 63)  # ? could begin a trigraph
            math(EXPR high "${value} / 64")
            math(EXPR middle "${value} / 8 % 8")
            math(EXPR low "${value} % 8")
            string(APPEND quoted "\\${high}${middle}${low}")
        else()
            string(ASCII ${value} character)
            string(APPEND quoted "${character}")
        endif()
        math(EXPR position "${position} + 2")
    endwhile()
    set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

# The ISO C definition of the array, its initializer the file pixfold-frames
# writes. Placement, where asked for, is spelt for each family of compilers.
function(_pixfold_c_source out name initializer align section progmem)
    set(gnu "")
    if(NOT align STREQUAL "")
        list(APPEND gnu "aligned(${align})")
    endif()
    if(NOT section STREQUAL "")
        list(APPEND gnu "section(\"${section}\")")
    endif()
    set(placement "")
    set(before "")
    set(after "")
    if(gnu)
        list(JOIN gnu ", " gnu)
        set(msvc "")
        set(iar "")
        set(c11 "")
        if(NOT align STREQUAL "")
            string(APPEND msvc " __declspec(align(${align}))")
            string(APPEND iar "#pragma data_alignment = ${align}\n")
            set(c11 "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\n#define PIXFOLD_FRAMES_BEFORE _Alignas(${align})\n")
        endif()
        set(msvc_section "")
        if(NOT section STREQUAL "")
            string(APPEND msvc " __declspec(allocate(\"${section}\"))")
            set(msvc_section "#pragma section(\"${section}\", read)\n")
            string(APPEND iar "#pragma location = \"${section}\"\n")
            set(c11 "")
        endif()
        string(APPEND placement "\
#if defined(__GNUC__) || defined(__clang__) || defined(__ARMCC_VERSION)
#define PIXFOLD_FRAMES_AFTER __attribute__((${gnu}))
#elif defined(_MSC_VER)
${msvc_section}#define PIXFOLD_FRAMES_BEFORE${msvc}
#elif defined(__IAR_SYSTEMS_ICC__)
${iar}${c11}#else
#error \"pixfold_add_frames(${name}): ALIGN or SECTION is not spelt for this compiler\"
#endif
")
    endif()
    if(progmem)
        string(APPEND placement "\
#if defined(__AVR__)
#define PIXFOLD_FRAMES_PROGMEM __attribute__((__progmem__))
#endif
")
    endif()
    string(APPEND placement "\
#ifndef PIXFOLD_FRAMES_BEFORE
#define PIXFOLD_FRAMES_BEFORE
#endif
#ifndef PIXFOLD_FRAMES_AFTER
#define PIXFOLD_FRAMES_AFTER
#endif
#ifndef PIXFOLD_FRAMES_PROGMEM
#define PIXFOLD_FRAMES_PROGMEM
#endif
")
    string(TOUPPER "${name}" prefix)
    set(${out} "${placement}
PIXFOLD_FRAMES_BEFORE const unsigned char ${name}[${prefix}_COUNT][2048] PIXFOLD_FRAMES_AFTER PIXFOLD_FRAMES_PROGMEM = {
#include \"${initializer}\"
};
" PARENT_SCOPE)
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

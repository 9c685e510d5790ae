# pixfold_add_frames(<name> [ALIGN <bytes>] [SECTION <section>] [PROGMEM]
#                    [THRESHOLD <0-255>] [DITHER <method>] [AUTO_LEVELS]
#                    [BRIGHTNESS <0-400>] [CONTRAST <0-400>] [GAMMA <10-500>]
#                    [FIT <mode>] [ANCHOR_X <0-100>] [ANCHOR_Y <0-100>]
#                    [BACKGROUND <paper>] [INVERT] [ROTATE <degrees>]
#                    [ROTATE_180] [MIRROR] [FLIP]
#                    PICTURES <picture.bmp|picture.png|.jpg|.gif|.webp>...)
# pixfold_add_frames(<name> <picture>...)   the same, with no options
# pixfold_add_frames(<name> PACKED [DELAY <ms>] [ALIGN <bytes>] [SECTION <section>]
#                    [picture options] PICTURES <picture>...)
#                                           a packed animation instead
#
# Makes the static C library <name>: its header <name>.h declares
#   <NAME>_<STEM>   the index of each picture, in the order given; a picture
#                   given again (an animation returning to a frame) keeps the
#                   index of its first place; <STEM> is its file name without
#                   the last extension, each run of characters other than
#                   ASCII letters and digits one underscore, none at either
#                   end, in upper case,
#   <NAME>_COUNT    how many frames there are,
#   extern const unsigned char <name>[<NAME>_COUNT][2048];
# and the library holds the frame pixfold makes of each picture.
#
# With PACKED the library holds instead the packed animation of those frames
# (pixpack(1), docs/packed-animations.md), every frame of an animated GIF
# among them, each shown for DELAY milliseconds (0 to 65535, default 100),
# and links pixfold::player, which plays it. Its header <name>.h declares
#   <NAME>_SIZE     the stream's bytes,
#   <NAME>_COUNT    how many frames it holds,
#   extern const unsigned char <name>[<NAME>_SIZE];
# for pixfold_player_open(&player, <name>, <NAME>_SIZE). The pictures name no
# constants, so only <name> is checked. The stream is made, with its header,
# by one build step, so a changed picture compiles again the files that
# include the header too: it holds the size. The player reads the stream as
# ordinary data, which on AVR is RAM, so PROGMEM is refused with PACKED;
# ALIGN and SECTION place it as they place frames, and the stream is always
# C string literals (PIXFOLD_FRAMES_EMBED does not apply).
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
# frame, so an animated GIF is refused (PACKED takes all its frames). Its settings,
# pixprep's, are the call's picture options, and a picture's own source file
# properties override them, set anywhere in the directory that makes the
# call, before the call or after it (they are read when the directory is
# done):
#   THRESHOLD <number> PIXFOLD_THRESHOLD    each takes the values pixprep's
#   DITHER <method>    PIXFOLD_DITHER       option of that name takes
#   AUTO_LEVELS        PIXFOLD_AUTO_LEVELS  (pixprep --help lists them, with
#   BRIGHTNESS <number> PIXFOLD_BRIGHTNESS  their defaults); a flag is ON or
#   CONTRAST <number>  PIXFOLD_CONTRAST     OFF (or CMake's other words for
#   GAMMA <number>     PIXFOLD_GAMMA        true and false: YES, 1, ...)
#   FIT <mode>         PIXFOLD_FIT
#   ANCHOR_X <percent> PIXFOLD_ANCHOR_X
#   ANCHOR_Y <percent> PIXFOLD_ANCHOR_Y
#   BACKGROUND <paper> PIXFOLD_BACKGROUND
#   INVERT             PIXFOLD_INVERT
#   ROTATE <degrees>   PIXFOLD_ROTATE
#   ROTATE_180         PIXFOLD_ROTATE_180
#   MIRROR             PIXFOLD_MIRROR
#   FLIP               PIXFOLD_FLIP
# For example
#   set_source_files_properties(photo.png PROPERTIES PIXFOLD_THRESHOLD 100)
# A wrong value, or such a property on a BMP, is refused when the project is
# configured, naming the picture and the property.
#
# The picture options, their values and defaults are pixprep's settings, as
# pixfold's settings.def lists them (installed beside this file, or in the
# source tree's src/core/pixfold); each option is its setting's name in upper
# case with '-' as '_', its property PIXFOLD_ and the option.
#
# The pictures are converted when the project is built, all of one call by
# one step of pixfold-frames, which depends on every picture: a picture made
# by another build step is made first, and a changed picture makes the step
# run again. A step that fails (a picture it cannot read, or one that is not
# a regular file) leaves its output as it was, so the next build runs it
# again; so does one during which a picture changed after it was read, which
# names the picture. The header is made by a step of its own that depends
# only on the picture list, which is written, once the directory is done,
# only when the pictures, their order or their settings change: a changed
# picture compiles the library's C file again, not every file that includes
# the header. A name or a picture the naming rules refuse (a name that is
# no C identifier, a C or C++ keyword, main, or one with a leading, trailing
# or doubled underscore; a file name with no letter or digit; two pictures
# with one constant, or a constant that is the count or the guard) stops the
# build at the header, naming the pictures. A name defined by the headers of two
# calls is refused by the compiler where a file includes both. A picture
# path the generator's build rules cannot name, and a picture that is there
# and is not a regular file (a folder, a named pipe, a device), are refused
# when the project is configured, naming the picture.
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

# Reads the settings' table once, where this file is included, into global
# properties: _PIXFOLD_SETTINGS, the options in the table's order, and for
# each option its KIND (number, choice or flag), its DEFAULT as a picture
# list line writes it, and a number's MINIMUM and MAXIMUM or a choice's
# VALUES.
function(_pixfold_read_settings)
    set(table "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/settings.def")
    if(NOT EXISTS "${table}")
        set(table "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/core/pixfold/settings.def")
    endif()
    file(STRINGS "${table}" entries REGEX "^PIXFOLD_(NUMBER|CHOICE|VALUE|FLAG)\\(")
    set(options "")
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "^PIXFOLD_([A-Z]+)\\(" kind "${entry}")
        set(kind "${CMAKE_MATCH_1}")
        # The entry's fields: quoted texts and bare words, in order.
        string(REGEX MATCHALL "\"[^\"]*\"|[A-Za-z0-9_]+" fields "${entry}")
        list(TRANSFORM fields REPLACE "^\"(.*)\"$" "\\1")
        list(GET fields 1 first)  # a value's enumeration
        if(kind STREQUAL "VALUE")
            list(GET fields 3 name)
            set_property(GLOBAL APPEND PROPERTY _PIXFOLD_SETTING_${option_of_${first}}_VALUES "${name}")
            continue()
        endif()
        if(kind STREQUAL "CHOICE")
            list(GET fields 3 name)
        else()
            list(GET fields 2 name)
        endif()
        string(TOUPPER "${name}" option)
        string(REPLACE "-" "_" option "${option}")
        if(kind STREQUAL "CHOICE")
            list(GET fields 2 enumeration)
            set(option_of_${enumeration} ${option})
        endif()
        list(APPEND options ${option})
        string(TOLOWER "${kind}" kind_word)
        set_property(GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_KIND ${kind_word})
        set_property(GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_VALUES "")
        if(kind STREQUAL "NUMBER")
            list(GET fields 7 minimum)
            list(GET fields 8 maximum)
            list(GET fields 9 default)
            set_property(GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_MINIMUM ${minimum})
            set_property(GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_MAXIMUM ${maximum})
            set_property(GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_DEFAULT ${default})
        elseif(kind STREQUAL "FLAG")
            set_property(GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_DEFAULT 0)
        endif()
    endforeach()
    foreach(option IN LISTS options)
        get_property(kind GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_KIND)
        if(kind STREQUAL "choice")
            get_property(values GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_VALUES)
            list(GET values 0 default)
            set_property(GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_DEFAULT ${default})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY _PIXFOLD_SETTINGS "${options}")
endfunction()
_pixfold_read_settings()

# "a, b or c"
function(_pixfold_either out words)
    list(POP_BACK words last)
    list(JOIN words ", " text)
    if(NOT text STREQUAL "")
        string(APPEND text " or ")
    endif()
    set(${out} "${text}${last}" PARENT_SCOPE)
endfunction()

function(pixfold_add_frames name)
    get_property(picture_options GLOBAL PROPERTY _PIXFOLD_SETTINGS)
    set(flags PROGMEM PACKED)
    set(one_value ALIGN SECTION DELAY)
    foreach(option IN LISTS picture_options)
        get_property(kind GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_KIND)
        if(kind STREQUAL "flag")
            list(APPEND flags ${option})
        else()
            list(APPEND one_value ${option})
        endif()
    endforeach()
    cmake_parse_arguments(PARSE_ARGV 1 arg "${flags}" "${one_value}" "PICTURES")
    set(call "pixfold_add_frames(${name})")
    if(arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "${call}: ${arg_KEYWORDS_MISSING_VALUES} needs a value")
    endif()
    if(DEFINED arg_PICTURES)
        if(DEFINED arg_UNPARSED_ARGUMENTS)
            message(FATAL_ERROR "${call}: unexpected arguments before PICTURES: ${arg_UNPARSED_ARGUMENTS}")
        endif()
        set(pictures "${arg_PICTURES}")
    else()
        foreach(option IN LISTS flags)
            if(arg_${option})
                message(FATAL_ERROR "${call}: with options, the pictures follow PICTURES")
            endif()
        endforeach()
        foreach(option IN LISTS one_value)
            if(DEFINED arg_${option})
                message(FATAL_ERROR "${call}: with options, the pictures follow PICTURES")
            endif()
        endforeach()
        set(pictures "${arg_UNPARSED_ARGUMENTS}")
    endif()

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
    if(arg_PACKED AND arg_PROGMEM)
        message(FATAL_ERROR "${call}: PACKED does not go with PROGMEM: the player reads the stream as ordinary "
                            "data, which on AVR is RAM, not flash")
    endif()
    if(DEFINED arg_DELAY AND NOT arg_PACKED)
        message(FATAL_ERROR "${call}: DELAY is for a packed animation; give PACKED")
    endif()
    # The bounds of pixfold/pack.hpp, which pixfold-frames holds the value to.
    if(DEFINED arg_DELAY AND (NOT arg_DELAY MATCHES "^[0-9]+$" OR arg_DELAY GREATER 65535))
        message(FATAL_ERROR "${call}: DELAY ${arg_DELAY} is not a whole number of milliseconds from 0 to 65535")
    endif()
    # The settings of every PNG picture unless its own properties say
    # otherwise, in the table's order, as the picture list writes them.
    set(settings "")
    foreach(option IN LISTS picture_options)
        get_property(kind GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_KIND)
        get_property(value GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_DEFAULT)
        if(kind STREQUAL "flag")
            if(arg_${option})
                set(value 1)
            endif()
        elseif(DEFINED arg_${option})
            _pixfold_picture_setting("${call}" ${option} "${arg_${option}}" value "")
        endif()
        list(APPEND settings "${value}")
    endforeach()
    list(JOIN settings " " settings)
    if(NOT CMAKE_C_COMPILER_LOADED)
        message(FATAL_ERROR "${call}: the library is C; enable it with project(... LANGUAGES C) "
                            "or enable_language(C)")
    endif()
    if(NOT TARGET pixfold::frames)
        message(FATAL_ERROR "${call}: no pixfold::frames; use find_package(pixfold) first")
    endif()
    if(arg_PACKED AND NOT TARGET pixfold::player)
        message(FATAL_ERROR "${call}: PACKED links pixfold::player, and there is none; use find_package(pixfold) first")
    endif()
    if(NOT TARGET pixfold::pixprep AND pictures MATCHES "\\.([Pp][Nn][Gg]|[Jj][Pp][Ee]?[Gg]|[Gg][Ii][Ff]|[Ww][Ee][Bb][Pp])(;|$)")
        _pixfold_refuse_png("${call}" "${pictures}")
    endif()

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/pixfold_frames/${name}")
    _pixfold_check_folders("${call}" "${folder}")
    _pixfold_check_paths("${call}" "${pictures}")
    _pixfold_full_paths("${name}" "${pictures}")
    _pixfold_check_files("${call}" "${firsts}")
    list(LENGTH pictures count)

    # The picture list gives each picture's settings, which its source file
    # properties may change anywhere in this directory, after this call too:
    # it is written once the directory is done.
    set(list_file "${folder}/pictures.txt")
    set_property(GLOBAL PROPERTY _PIXFOLD_FRAMES_${name}_CALL "${call}")
    set_property(GLOBAL PROPERTY _PIXFOLD_FRAMES_${name}_LIST_FILE "${list_file}")
    set_property(GLOBAL PROPERTY _PIXFOLD_FRAMES_${name}_SETTINGS "${settings}")
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _pixfold_write_picture_list ${name})")

    set(frames_command "$<TARGET_FILE:pixfold::frames>")
    set(header "${folder}/include/${name}.h")
    set(source "${folder}/${name}.c")
    file(MAKE_DIRECTORY "${folder}/include")
    set(placement "")
    if(DEFINED arg_ALIGN)
        list(APPEND placement --align "${arg_ALIGN}")
    endif()
    if(DEFINED arg_SECTION)
        list(APPEND placement --section "${arg_SECTION}")
    endif()
    if(arg_PROGMEM)
        list(APPEND placement --progmem)
    endif()
    if(arg_PACKED)
        if(DEFINED arg_DELAY)
            math(EXPR delay "${arg_DELAY}")  # no leading zeros
            list(PREPEND placement --delay "${delay}")
        endif()
        _pixfold_add_packed("${name}" "${list_file}" "${header}" "${source}" "${firsts}" "${placement}")
        return()
    endif()
    # The header, from the picture list alone; the C file after it, so that
    # a refusal of the names is said once.
    add_custom_command(
        OUTPUT "${header}"
        COMMAND "${frames_command}" header "${name}" "${list_file}" "${header}"
        DEPENDS "${list_file}" pixfold::frames
        COMMENT "pixfold_add_frames(${name}): header ${name}.h"
        VERBATIM)
    _pixfold_embedding(embedding)
    set(converting "pixfold_add_frames(${name}): converting ${count} pictures")
    if(embedding STREQUAL "INCBIN")
        set(frames "${folder}/${name}.frames")
        add_custom_command(
            OUTPUT "${frames}"
            COMMAND "${frames_command}" binary "${list_file}" "${frames}"
            DEPENDS ${firsts} "${list_file}" pixfold::frames
            COMMENT "${converting}"
            VERBATIM)
        add_custom_command(
            OUTPUT "${source}"
            COMMAND "${frames_command}" incbin "${name}" "${list_file}" "${frames}" "${source}" ${placement}
            DEPENDS "${list_file}" "${header}" pixfold::frames
            VERBATIM)
        # The assembler reads the frames file; the object is remade when it
        # changes.
        set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${frames}")
        add_library(${name} STATIC "${source}" "${header}" "${frames}")
    else()
        add_custom_command(
            OUTPUT "${source}"
            COMMAND "${frames_command}" c "${name}" "${list_file}" "${source}" ${placement}
            DEPENDS ${firsts} "${list_file}" "${header}" pixfold::frames
            COMMENT "${converting}"
            VERBATIM)
        add_library(${name} STATIC "${source}" "${header}")
    endif()
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${folder}/include>")
endfunction()

# pixfold_add_frames(<name> PACKED ...)'s library: the stream and its header,
# both made by one step from the picture list and the pictures (`firsts`),
# and the player; `options` are pixfold-frames' --delay and placement.
function(_pixfold_add_packed name list_file header source firsts options)
    add_custom_command(
        OUTPUT "${source}" "${header}"
        COMMAND "$<TARGET_FILE:pixfold::frames>" packed "${name}" "${list_file}" "${header}" "${source}" ${options}
        DEPENDS ${firsts} "${list_file}" pixfold::frames
        COMMENT "pixfold_add_frames(${name}): packing the frames"
        VERBATIM)
    add_library(${name} STATIC "${source}" "${header}")
    cmake_path(GET header PARENT_PATH include)
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${include}>")
    target_link_libraries(${name} PUBLIC pixfold::player)
endfunction()

# Sets, in the caller, `pictures` to the pictures' full paths and `firsts` to
# each picture's first place's path, and keeps both for the picture list.
function(_pixfold_full_paths name pictures)
    set(key _PIXFOLD_FRAMES_${name})
    set_property(GLOBAL PROPERTY ${key}_PICTURES "")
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
    set_property(GLOBAL PROPERTY ${key}_FIRSTS "${firsts}")
    set(pictures "${pictures}" PARENT_SCOPE)
    set(firsts "${firsts}" PARENT_SCOPE)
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
    get_property(kind GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_KIND)
    if(kind STREQUAL "number")
        get_property(minimum GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_MINIMUM)
        get_property(maximum GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_MAXIMUM)
        if(NOT value MATCHES "^[0-9]+$" OR value LESS minimum OR value GREATER maximum)
            message(FATAL_ERROR "${call}: ${what} is not a whole number from ${minimum} to ${maximum}${where}")
        endif()
        math(EXPR value "${value}")  # no leading zeros
    elseif(kind STREQUAL "choice")
        get_property(values GLOBAL PROPERTY _PIXFOLD_SETTING_${option}_VALUES)
        if(NOT value IN_LIST values)
            _pixfold_either(either "${values}")
            message(FATAL_ERROR "${call}: ${what} is none of ${either}${where}")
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
    get_property(options GLOBAL PROPERTY _PIXFOLD_SETTINGS)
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
        # What pixfold-frames' incbin form asks of the compiler, on a file the
        # assembler finds in its include path (a folder with a comma in it
        # cannot be given so, and takes the C form).
        file(WRITE "${check}/check.c" [[
#if !defined(__ELF__)
#error "not an ELF target"
#endif
__asm__(
    "\t.pushsection .rodata.pixfold_incbin_check,\"a\",%progbits\n"
    "\t.balign 4\n"
    "\t.globl pixfold_incbin_check\n"
    "\t.type pixfold_incbin_check, %object\n"
    "\t.size pixfold_incbin_check, 4\n"
    "pixfold_incbin_check:\n"
    "\t.incbin \"four.bin\"\n"
    "\t.popsection\n");
]])
        set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
        try_compile(works "${check}/build" SOURCES "${check}/check.c" COMPILE_DEFINITIONS "-Wa,-I,${check}"
                    OUTPUT_VARIABLE log)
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

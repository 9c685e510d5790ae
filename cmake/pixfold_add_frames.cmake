# pixfold_add_frames(<name> [ALIGN <bytes>] [SECTION <section>] [PROGMEM]
#                    [THRESHOLD <0-255>] [DITHER <method>] [FIT <mode>]
#                    [INVERT] [ROTATE_180]
#                    PICTURES <picture.bmp|picture.png>...)
# pixfold_add_frames(<name> <picture.bmp|picture.png>...)   the same, with no options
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
# A BMP of pixfold's shape becomes the frame pixfold makes of it. A PNG (its
# name ends in .png) of any size is prepared as pixprep prepares it, within
# the limits, memory and time pixprep(1) gives under Pictures, which needs a
# pixfold built with libpng (pixfold::pixprep exists). Its settings,
# pixprep's, are the call's picture options, and a picture's own source file
# properties override them:
#   THRESHOLD <0-255>  PIXFOLD_THRESHOLD    lit where darker; 128 by default
#   DITHER <method>    PIXFOLD_DITHER       none, floyd-steinberg, atkinson, bayer
#   FIT <mode>         PIXFOLD_FIT          stretch, fit, fill
#   INVERT             PIXFOLD_INVERT       ON or OFF
#   ROTATE_180         PIXFOLD_ROTATE_180   ON or OFF
# for example
#   set_source_files_properties(photo.png PROPERTIES PIXFOLD_DITHER floyd-steinberg)
#
# The pictures are converted when the project is built, all of one call by
# one step of pixfold-frames, which depends on every picture: a picture made
# by another build step is made first, and a changed picture makes the step
# run again. A step that fails (a picture it cannot read, or one that is not
# a regular file) leaves the frames file as it was, so the next build runs it
# again; so does one during which a picture changed after it was read, which
# names the picture. The header, the picture list and the C file depend only
# on the arguments and are written when the project is configured; a picture
# path the generator's build rules cannot name, and a picture that is there
# and is not a regular file (a folder, a named pipe, a device), are refused
# then, naming the picture.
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
            _pixfold_picture_setting("${call}" ${option} "${arg_${option}}" settings_${option})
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

    string(TOUPPER "${name}" prefix)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/pixfold_frames/${name}")
    _pixfold_check_folders("${call}" "${folder}")
    set(guard "PIXFOLD_FRAMES_${prefix}_H")

    # Every name the header defines, each with what it is, so that two
    # pictures, or a picture and the count or the guard, cannot silently share
    # one; other calls' names are checked in the same way once these are known.
    set(defined "${name}" "${prefix}_COUNT" "${guard}")
    set(defined_as_${name} "the array")
    set(defined_as_${prefix}_COUNT "the count")
    set(defined_as_${guard} "the include guard")

    set(index_lines "")
    set(list_text "")
    set(dependencies "")
    list(LENGTH pictures count)
    set(index 0)
    foreach(picture IN LISTS pictures)
        _pixfold_check_path("${call}" "${picture}")
        cmake_path(ABSOLUTE_PATH picture BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        _pixfold_picture_line("${call}" "${picture}" line)
        string(APPEND list_text "${line}\n")
        string(MD5 key "${picture}")
        if(DEFINED seen_${key})
            math(EXPR index "${index} + 1")
            continue()  # its constant names its first place
        endif()
        set(seen_${key} TRUE)
        list(APPEND dependencies "${picture}")

        cmake_path(GET picture STEM LAST_ONLY stem)
        string(REGEX REPLACE "[^A-Za-z0-9]+" "_" stem "${stem}")
        string(REGEX REPLACE "^_|_$" "" stem "${stem}")
        if(stem STREQUAL "")
            message(FATAL_ERROR "${call}: the file name of\n  ${picture}\n"
                                "has no letter or digit to name its constant; rename it")
        endif()
        string(TOUPPER "${stem}" stem)
        set(constant "${prefix}_${stem}")
        if(DEFINED defined_as_${constant})
            # Indented, the line is printed whole rather than wrapped.
            message(FATAL_ERROR "${call}: rename a picture; two names would be one:\n"
                                "  ${picture} would define ${constant}, which is already ${defined_as_${constant}}")
        endif()
        list(APPEND defined "${constant}")
        set(defined_as_${constant} "the index of ${picture}")
        string(APPEND index_lines "#define ${constant} ${index}\n")
        math(EXPR index "${index} + 1")
    endforeach()
    _pixfold_check_files("${call}" "${dependencies}")
    foreach(defined_name IN LISTS defined)
        _pixfold_claim_name("${call}" "${defined_name}" "${defined_as_${defined_name}}")
    endforeach()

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
    set(list_file "${folder}/pictures.txt")
    _pixfold_write_if_changed("${list_file}" "${list_text}")

    _pixfold_embedding(embedding)
    math(EXPR size "${count} * 2048")
    set(head "/* Made by pixfold_add_frames(${name}) from ${count} pictures; do not edit. */\n#include \"${name}.h\"\n\n")
    if(embedding STREQUAL "INCBIN")
        set(frames "${folder}/${name}.frames")
        set(format binary)
        _pixfold_incbin_source(source "${name}" "${frames}" "${size}" "${arg_ALIGN}" "${arg_SECTION}" "${arg_PROGMEM}")
    else()
        set(frames "${folder}/${name}.frames.inc")
        set(format c)
        _pixfold_c_source(source "${name}" "${name}.frames.inc" "${arg_ALIGN}" "${arg_SECTION}" "${arg_PROGMEM}")
    endif()
    _pixfold_write_if_changed("${folder}/${name}.c" "${head}${source}")

    # The program that converts the pictures; a later picture preparation
    # step may take its place, with the options of each picture in the list.
    set(command "$<TARGET_FILE:pixfold::frames>")
    if(DEFINED PIXFOLD_FRAMES_COMMAND)
        set(command "${PIXFOLD_FRAMES_COMMAND}")
    endif()
    add_custom_command(
        OUTPUT "${frames}"
        COMMAND ${command} ${format} "${list_file}" "${frames}"
        DEPENDS ${dependencies} "${list_file}" pixfold::frames
        COMMENT "pixfold_add_frames(${name}): converting ${count} pictures"
        VERBATIM)

    add_library(${name} STATIC "${folder}/${name}.c" "${frames}")
    target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${folder}/include>")
    # The assembler or the preprocessor reads the frames file; the object is
    # remade when it changes.
    set_source_files_properties("${folder}/${name}.c" PROPERTIES OBJECT_DEPENDS "${frames}")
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

# A picture that is there when the project is configured and is not a regular
# file is refused here, naming it: the build would wait forever on a named
# pipe or a device, and a folder is no picture. pixfold-frames refuses one
# that a build step makes. Outside Windows one shell asks about all the
# pictures of the call, since CMake cannot tell a named pipe from a file.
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
for picture do
    if [ -d "$picture" ]; then kind='is a folder, not a file'
    elif [ -p "$picture" ]; then kind='is a named pipe, not a file'
    elif [ -b "$picture" ] || [ -c "$picture" ]; then kind='is a device, not a file'
    elif [ -S "$picture" ]; then kind='is a socket, not a file'
    elif [ -e "$picture" ] && [ ! -f "$picture" ]; then kind='is not a regular file'
    else continue
    fi
    printf '%s\n%s' "$kind" "$picture"
    exit
done]] sh ${pictures}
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

# The value of a picture option as pixfold-frames takes it, or a refusal.
function(_pixfold_picture_setting call option value out)
    if(option STREQUAL "THRESHOLD")
        if(NOT value MATCHES "^[0-9]+$" OR value GREATER 255)
            message(FATAL_ERROR "${call}: THRESHOLD ${value} is not a whole number from 0 to 255")
        endif()
        math(EXPR value "${value}")  # no leading zeros
    elseif(option STREQUAL "DITHER")
        if(NOT value MATCHES "^(none|floyd-steinberg|atkinson|bayer)$")
            message(FATAL_ERROR "${call}: DITHER ${value} is none of none, floyd-steinberg, atkinson or bayer")
        endif()
    elseif(option STREQUAL "FIT")
        if(NOT value MATCHES "^(stretch|fit|fill)$")
            message(FATAL_ERROR "${call}: FIT ${value} is none of stretch, fit or fill")
        endif()
    elseif(value)
        set(value 1)
    else()
        set(value 0)
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The picture list's line for `picture`: its path for a BMP; for a PNG its
# settings (the call's, each overridden by the picture's own property), a tab
# and its path.
function(_pixfold_picture_line call picture out)
    set(png FALSE)
    if(picture MATCHES "\\.[Pp][Nn][Gg]$")
        set(png TRUE)
    endif()
    set(settings "")
    foreach(option IN ITEMS THRESHOLD DITHER FIT INVERT ROTATE_180)
        set(value "${settings_${option}}")
        get_source_file_property(own "${picture}" PIXFOLD_${option})
        if(NOT own STREQUAL "NOTFOUND")
            if(NOT png)
                message(FATAL_ERROR "${call}: PIXFOLD_${option} is set on a picture that is not a PNG; "
                                    "a BMP becomes its frame as it is:\n  ${picture}")
            endif()
            _pixfold_picture_setting("${call}" ${option} "${own}" value)
        endif()
        string(APPEND settings " ${value}")
    endforeach()
    if(NOT png)
        set(${out} "${picture}" PARENT_SCOPE)
        return()
    endif()
    if(NOT TARGET pixfold::pixprep)
        message(FATAL_ERROR "${call}: PNG pictures need a pixfold built with libpng, which this one was not "
                            "(on Debian and Ubuntu: apt-get install libpng-dev, then build pixfold again):\n"
                            "  ${picture}")
    endif()
    string(STRIP "${settings}" settings)
    set(${out} "${settings}\t${picture}" PARENT_SCOPE)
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

# Claims a name one call's header defines for the whole configure run, so
# that two calls cannot define one name, for example menu's MAIN_ICON and
# menu_main's ICON, both MENU_MAIN_ICON.
function(_pixfold_claim_name call defined description)
    set(here "${call} in ${CMAKE_CURRENT_LIST_FILE}, as ${description}")
    get_property(other GLOBAL PROPERTY PIXFOLD_FRAMES_NAME_${defined})
    if(other)
        message(FATAL_ERROR "two calls would define ${defined}; rename a picture or one of the libraries:\n"
                            "  ${other}\n  ${here}")
    endif()
    set_property(GLOBAL PROPERTY PIXFOLD_FRAMES_NAME_${defined} "${here}")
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

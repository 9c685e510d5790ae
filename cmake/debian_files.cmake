# Run by CPack on the staged tree of each package, before packing it. For the
# .deb it adds what Debian puts beside every package, the way lintian checks it:
#   - the manual pages compressed with gzip -9n (no name, no time stamp);
#   - usr/share/doc/pixfold/copyright, LICENSE in Debian's machine-readable form,
#     which replaces the plain LICENSE there;
#   - usr/share/doc/pixfold/changelog.gz, in Debian's changelog form, holding the
#     CHANGELOG.md entry of this version; CHANGELOG.md beside it keeps the history.
cmake_policy(VERSION 3.25)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_PIXFOLD_DOCDIR}")
set(source "${CPACK_PIXFOLD_SOURCE_DIR}")
find_program(GZIP gzip REQUIRED)

function(compress path)
    execute_process(COMMAND "${GZIP}" -9nf "${path}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Day of the week of an ISO date, for the changelog's RFC 5322 date.
function(rfc5322_date iso_date out)
    string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" matched "${iso_date}")
    if(NOT matched)
        message(FATAL_ERROR "CHANGELOG.md: \"${iso_date}\" is not a YYYY-MM-DD date")
    endif()
    set(day_text "${CMAKE_MATCH_3}")
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day "${CMAKE_MATCH_3}")
    # Sakamoto's method; 0 is Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    set(${out} "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Appends text to lines, wrapped at 80 columns: the first line starts with
# first_indent, the others with indent.
function(append_wrapped lines_var text first_indent indent)
    set(lines "${${lines_var}}")
    string(REGEX REPLACE "[ \n]+" ";" words "${text}")
    set(line "${first_indent}")
    set(empty TRUE)
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(NOT empty AND length GREATER 80)
            string(APPEND lines "${line}\n")
            set(line "${indent}${word}")
        elseif(empty)
            string(APPEND line "${word}")
        else()
            string(APPEND line " ${word}")
        endif()
        set(empty FALSE)
    endforeach()
    string(APPEND lines "${line}\n")
    set(${lines_var} "${lines}" PARENT_SCOPE)
endfunction()

# The copyright file: LICENSE's notice as the Files: * stanza, its text as the
# Expat licence (Debian's name for MIT), each line indented, blank ones as " .".
file(READ "${source}/LICENSE" license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE is not the MIT licence with its copyright line")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " terms " ${terms}")
file(WRITE "${doc}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${terms}
")
file(REMOVE "${doc}/LICENSE")

# The changelog entry of this version: "## [version] - date", its "### Added"
# style headings and "- " items, each item possibly running on over indented
# lines. Semicolons in the text stand in as the unit separator while the lines
# are CMake list elements.
string(ASCII 31 semicolon)
file(READ "${source}/CHANGELOG.md" changelog)
string(REPLACE ";" "${semicolon}" changelog "${changelog}")
string(REPLACE "\n" ";" changelog_lines "${changelog}")
set(in_entry FALSE)
set(date "")
set(body "")
set(item "")
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "^## \\[([^]]+)\\] - (.+)$")
        if(in_entry)
            break()
        endif()
        if(CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
            set(in_entry TRUE)
            set(date "${CMAKE_MATCH_2}")
        endif()
    elseif(NOT in_entry)
    elseif(line MATCHES "^### (.+)$")
        if(item)
            append_wrapped(body "${item}" "    - " "      ")
            set(item "")
        endif()
        string(APPEND body "  * ${CMAKE_MATCH_1}:\n")
    elseif(line MATCHES "^- (.+)$")
        if(item)
            append_wrapped(body "${item}" "    - " "      ")
        endif()
        set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +(.+)$" AND item)
        string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
endforeach()
if(item)
    append_wrapped(body "${item}" "    - " "      ")
endif()
if(NOT in_entry OR body STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md has no entry for version ${CPACK_PACKAGE_VERSION}")
endif()
string(REPLACE "${semicolon}" ";" body "${body}")
rfc5322_date("${date}" debian_date)
file(WRITE "${doc}/changelog" "\
${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

${body}
 -- ${CPACK_PACKAGE_CONTACT}  ${debian_date}
")
compress("${doc}/changelog")

foreach(page IN LISTS CPACK_PIXFOLD_MANUAL_PAGES)
    compress("${root}/${CPACK_PIXFOLD_MANDIR}/man1/${page}")
endforeach()

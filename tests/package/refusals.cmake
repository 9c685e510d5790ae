# cmake -DPIXFOLD_DIR=<pixfold build folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -P refusals.cmake
#
# Calls of pixfold_add_frames that must fail when the project is configured,
# each with a message that names what is wrong; then names the build refuses
# (the naming rules are pixfold-frames', tests/c_names_cases.txt has their
# table), and those two calls share, which the compiler refuses where one
# file includes both headers.
include("${CMAKE_CURRENT_LIST_DIR}/configure_refused.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The C compiler is found once; every project after the first reuses it.
set(languages "C")

# `message` is a regular expression.
function(expect_refused case message body)
    set(project "${WORK}/${case}")
    file(MAKE_DIRECTORY "${project}")
    file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(refused LANGUAGES ${languages})
find_package(pixfold CONFIG REQUIRED)
${body}
")
    configure_refused("${project}" "${project}/build" "${message}" problem REGEX)
    if(NOT problem STREQUAL "")
        message(SEND_ERROR "${case}: ${problem}\n${body}")
    else()
        message(STATUS "${case}: refused as expected")
    endif()
endfunction()

expect_refused(semicolon [[holds a semicolon.*a;b.bmp]] [[pixfold_add_frames(screens PICTURES "a;b.bmp")]])
expect_refused(backslash [[holds a backslash.*a\\b.bmp]] [[pixfold_add_frames(screens "a\\b.bmp")]])
expect_refused(bar [[holds a '\|', which Ninja and make read as a separator.* a\|b.bmp]] [[pixfold_add_frames(screens "a|b.bmp")]])
expect_refused(generator_expression [[holds a '\$<' and then a '>'.* a\$<0:x>b.bmp]] [[pixfold_add_frames(screens "a$<0:x>b.bmp")]])
if(GENERATOR MATCHES "Makefiles")
    expect_refused(colon [[holds a colon, which make takes for a rule separator.* a:b.bmp]] "pixfold_add_frames(screens a:b.bmp)")
    expect_refused(brackets [[holds a '\[' and then a '\]', which make takes for a wildcard.* a\[b\].bmp]]
        "pixfold_add_frames(screens a[b].bmp)")
endif()
# Pictures there when the project is configured that are not regular files.
expect_refused(folder [[a picture is a folder, not a file:.*/folder.bmp]]
    [[file(MAKE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/folder.bmp")
pixfold_add_frames(screens a.bmp folder.bmp)]])
expect_refused(named_pipe [[a picture is a named pipe, not a file:.*/pipe.bmp]]
    [[execute_process(COMMAND mkfifo "${CMAKE_CURRENT_SOURCE_DIR}/pipe.bmp" COMMAND_ERROR_IS_FATAL ANY)
pixfold_add_frames(screens a.bmp pipe.bmp)]])
expect_refused(device [[a picture is a device, not a file:.* /dev/null]] "pixfold_add_frames(screens /dev/null)")
expect_refused(align [[ALIGN 24 is not a power of two]] "pixfold_add_frames(screens ALIGN 24 PICTURES a.bmp)")
expect_refused(align_value [[ALIGN needs a value]] "pixfold_add_frames(screens ALIGN PICTURES a.bmp)")
expect_refused(options_need_pictures [[with options, the pictures follow PICTURES]] "pixfold_add_frames(screens PROGMEM a.bmp)")
expect_refused(extra_arguments [[unexpected arguments before PICTURES: x.bmp]] "pixfold_add_frames(screens x.bmp PICTURES a.bmp)")
expect_refused(section_name [[SECTION "bad section" is not a section name]] [[pixfold_add_frames(screens SECTION "bad section" PICTURES a.bmp)]])
expect_refused(progmem_section [[PROGMEM places the frames in .progmem.data; it does not go with SECTION]]
    "pixfold_add_frames(screens PROGMEM SECTION .qspi PICTURES a.bmp)")
expect_refused(property_on_a_bmp [[PIXFOLD_FIT is set on a picture that is not a PNG; a BMP becomes its frame as it is:.*/b.bmp]]
    "pixfold_add_frames(screens a.bmp b.bmp)\nset_source_files_properties(b.bmp PROPERTIES PIXFOLD_FIT fill)")
expect_refused(no_pictures [[PICTURES needs a value]] "pixfold_add_frames(screens PICTURES)")
expect_refused(packed_progmem [[PACKED does not go with PROGMEM: the player reads the stream as ordinary data, which on AVR is RAM, not flash]]
    "pixfold_add_frames(intro PACKED PROGMEM PICTURES a.bmp)")
expect_refused(delay_unpacked [[DELAY is for a packed animation; give PACKED]] "pixfold_add_frames(screens DELAY 40 PICTURES a.bmp)")
expect_refused(delay_too_long [[DELAY 65536 is not a whole number of milliseconds from 0 to 65535]]
    "pixfold_add_frames(intro PACKED DELAY 65536 PICTURES a.bmp)")
expect_refused(delay_not_a_number [[DELAY -1 is not a whole number of milliseconds from 0 to 65535]]
    "pixfold_add_frames(intro PACKED DELAY -1 PICTURES a.bmp)")

# Configured, then built: the build must fail with the message, and the
# outputs of the failed step must not be there.
function(expect_build_refused case message body)
    set(project "${WORK}/${case}")
    file(MAKE_DIRECTORY "${project}")
    string(REPEAT "." 2110 bitmap)  # pixfold takes any 2110 bytes
    foreach(picture IN ITEMS a b c icon main_icon)
        file(WRITE "${project}/${picture}.bmp" "${bitmap}")
    endforeach()
    file(WRITE "${project}/main.c" "${BOTH_HEADERS}int main(void) { return 0; }\n")
    file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(refused LANGUAGES C)
find_package(pixfold CONFIG REQUIRED)
${body}
")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${project}/build" -G "${GENERATOR}" "-Dpixfold_DIR=${PIXFOLD_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(SEND_ERROR "${case}: not configured:\n${output}")
        return()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${project}/build" --parallel 4
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(status EQUAL 0)
        message(SEND_ERROR "${case}: built\n${body}")
    elseif(NOT output MATCHES "${message}")
        message(SEND_ERROR "${case}: no \"${message}\" in:\n${output}")
    else()
        message(STATUS "${case}: refused as expected")
    endif()
endfunction()

set(BOTH_HEADERS "#include \"menu.h\"\n#include \"menu_main.h\"\n")
expect_build_refused(two_calls [[pixfold_add_frames\(menu_main\) defines MENU_MAIN_ICON, which another header defines already]]
    "pixfold_add_frames(menu a.bmp main_icon.bmp)\npixfold_add_frames(menu_main icon.bmp)
add_executable(both main.c)\ntarget_link_libraries(both PRIVATE menu menu_main)")
set(BOTH_HEADERS "#include \"a.h\"\n#include \"A_B.h\"\n")
expect_build_refused(array_and_constant [[pixfold_add_frames\(A_B\) defines A_B, which another header defines already]]
    "pixfold_add_frames(a b.bmp)\npixfold_add_frames(A_B c.bmp)
add_executable(both main.c)\ntarget_link_libraries(both PRIVATE a A_B)")
set(BOTH_HEADERS "#include \"A_B.h\"\n#include \"a.h\"\n")
expect_build_refused(constant_and_array [[pixfold_add_frames\(a\) defines A_B, which another header defines already]]
    "pixfold_add_frames(a b.bmp)\npixfold_add_frames(A_B c.bmp)
add_executable(both main.c)\ntarget_link_libraries(both PRIVATE a A_B)")
set(BOTH_HEADERS "")
expect_build_refused(keyword_at_build [[pixfold-frames: "int" is a C or C\+\+ keyword or names main\(\); choose another name for the array]]
    "pixfold_add_frames(int a.bmp)")
expect_build_refused(the_count_at_build [[pixfold-frames: rename a picture; two names would be one:.*/count.bmp would define SCREENS_COUNT, which is already the count]]
    "file(WRITE \"\${CMAKE_CURRENT_SOURCE_DIR}/count.bmp\" \"\")\npixfold_add_frames(screens a.bmp count.bmp)")

# A packed animation's header takes part in the refusal of names defined
# twice, its size among them.
set(BOTH_HEADERS "#include \"menu.h\"\n#include \"MENU_SIZE.h\"\n")
expect_build_refused(packed_and_frames [[pixfold_add_frames\(MENU_SIZE\) defines MENU_SIZE, which another header defines already]]
    "pixfold_add_frames(menu PACKED PICTURES a.bmp b.bmp)\npixfold_add_frames(MENU_SIZE c.bmp)
add_executable(both main.c)\ntarget_link_libraries(both PRIVATE menu MENU_SIZE)")
set(BOTH_HEADERS "")
expect_build_refused(packed_keyword [[pixfold-frames: "int" is a C or C\+\+ keyword or names main\(\); choose another name for the array]]
    "pixfold_add_frames(int PACKED PICTURES a.bmp)")

set(languages CXX)
expect_refused(no_c [[the library is C; enable it]] "pixfold_add_frames(screens a.bmp)")

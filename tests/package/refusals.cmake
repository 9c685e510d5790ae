# cmake -DPIXFOLD_DIR=<pixfold build folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -P refusals.cmake
#
# Calls of pixfold_add_frames that must fail when the project is configured,
# each with a message that names what is wrong.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The C compiler is found once; every project after the first reuses it.
set(languages "C")

set(failures 0)
function(expect_refused case message body)
    set(project "${WORK}/${case}")
    file(MAKE_DIRECTORY "${project}")
    file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(refused LANGUAGES ${languages})
find_package(pixfold CONFIG REQUIRED)
${body}
")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${project}/build" -G "${GENERATOR}" "-Dpixfold_DIR=${PIXFOLD_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "\n +" " " joined "${output}")  # CMake wraps long messages
    string(REGEX REPLACE "\n +" " " wanted "${message}")
    if(status EQUAL 0)
        message(SEND_ERROR "${case}: accepted\n${body}")
    elseif(NOT joined MATCHES "${wanted}")
        message(SEND_ERROR "${case}: no \"${message}\" in:\n${output}")
    else()
        message(STATUS "${case}: refused as expected")
    endif()
endfunction()

expect_refused(keyword [["int" is a C or C\+\+ keyword]] "pixfold_add_frames(int a.bmp)")
expect_refused(cxx_keyword [["class" is a C or C\+\+ keyword]] "pixfold_add_frames(class a.bmp)")
expect_refused(reserved [["_frames" would give reserved identifiers]] "pixfold_add_frames(_frames a.bmp)")
expect_refused(double_underscore [["my__frames" would give reserved identifiers]] "pixfold_add_frames(my__frames a.bmp)")
expect_refused(not_identifier [["2frames" is not a C identifier]] "pixfold_add_frames(2frames a.bmp)")
expect_refused(one_constant [[main_menu.bmp would define SCREENS_MAIN_MENU, which is already the index of .*main-menu.bmp]]
    "pixfold_add_frames(screens main-menu.bmp main_menu.bmp)")
expect_refused(the_count [[count.bmp would define SCREENS_COUNT, which is already the count]]
    "pixfold_add_frames(screens splash.bmp count.bmp)")
expect_refused(two_calls [[two calls would define MENU_MAIN_ICON.*pixfold_add_frames\(menu\) in .*CMakeLists.txt, as the index of .*main_icon.bmp.*pixfold_add_frames\(menu_main\) in .*CMakeLists.txt, as the index of .*icon.bmp]]
    "pixfold_add_frames(menu a.bmp main_icon.bmp)\npixfold_add_frames(menu_main icon.bmp)")
expect_refused(array_and_constant [[two calls would define A_B]] "pixfold_add_frames(a b.bmp)\npixfold_add_frames(A_B c.bmp)")
expect_refused(no_letter [[has no letter or digit to name its constant]] "pixfold_add_frames(screens _.bmp)")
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
set(languages CXX)
expect_refused(no_c [[the library is C; enable it]] "pixfold_add_frames(screens a.bmp)")

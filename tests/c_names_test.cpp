/*
 * Checks how a C array's name and a list of picture paths become the identifiers of a generated
 * header, and which lists are refused. A path is cut to its stem, the stem is turned into a
 * constant that begins with the array's name, and the constant gets the picture's place in the
 * list as its index. The array's name also gives the count and the include guard, and all of these
 * must differ from one another. A refusal comes as a status with a message, which the tests
 * compare word for word because it is what a user would read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixfold/c_names.hpp"

using namespace pixfold;

namespace {

// Names pictures by their paths, each with the stem that stem_of finds. Tests that need a stem of
// another origin call name_frames themselves.
FrameNames names_of(std::string_view array, const std::vector<std::string_view>& paths)
{
    std::vector<NamedPicture> pictures;
    for (const std::string_view path : paths) {
        pictures.push_back({path, stem_of(path)});
    }
    return name_frames(array, pictures);
}

TEST(CNames, StemIsTheFileNameWithoutItsLastExtension)
{
    // A dot that begins the file name starts no extension, so .hidden stays whole, while ..png
    // loses its second dot and what follows. Dots in a folder's name do not count: x.y/plain gives
    // plain.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"logo.png", "logo"},         {"folder/a.b.png", "a.b"}, {"a/b/c", "c"},
        {".hidden", ".hidden"},       {"..png", "."},            {"trailing.", "trailing"},
        {"x.y/plain", "plain"},       {"", ""},
    };
    for (const auto& [path, stem] : cases) {
        EXPECT_EQ(stem_of(path), stem) << path;
    }
}

// Each picture alone in the array "screens", its constant worked out by hand.
TEST(CNames, EachStemGivesItsConstant)
{
    // Letters become capitals, and each run of other characters becomes one underscore, or nothing
    // at either end of the stem. In the fifth row the two bytes past ASCII and the hyphen are one
    // such run, giving CAF_MENU_V2. A stem may be a keyword or begin with a digit, as the array's
    // name stands before it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1.png", "SCREENS_1"},
        {"a__b.png", "SCREENS_A_B"},
        {"int.png", "SCREENS_INT"},
        {"Logo.png", "SCREENS_LOGO"},
        {"caf\xc3\xa9-menu.v2.png", "SCREENS_CAF_MENU_V2"},
        {"--x--.bmp", "SCREENS_X"},
        {"main menu (2).png", "SCREENS_MAIN_MENU_2"},
        {"folder.d/.hidden", "SCREENS_HIDDEN"},
    };
    for (const auto& [path, constant] : cases) {
        const FrameNames names = names_of("screens", {path});
        ASSERT_EQ(names.status, NamingStatus::ok) << path << ": " << names.refusal;
        ASSERT_EQ(names.constants.size(), 1U) << path;
        EXPECT_EQ(names.constants[0].name, constant) << path;
        EXPECT_EQ(names.constants[0].index, 0U) << path;
    }
}

TEST(CNames, TheCountAndTheGuardFollowTheArray)
{
    const FrameNames names = names_of("Menu2", {"a.bmp", "b.bmp", "a.bmp", "c.bmp"});
    ASSERT_EQ(names.status, NamingStatus::ok) << names.refusal;
    EXPECT_EQ(names.array, "Menu2");
    EXPECT_EQ(names.count, "MENU2_COUNT");
    EXPECT_EQ(names.guard, "PIXFOLD_FRAMES_MENU2_H");
    // Four frames but three constants: a picture given twice still takes up two places in the
    // array.
    EXPECT_EQ(names.frames, 4U);
    // a.bmp given again keeps the index of its first place.
    ASSERT_EQ(names.constants.size(), 3U);
    EXPECT_EQ(names.constants[0].name, "MENU2_A");
    EXPECT_EQ(names.constants[0].index, 0U);
    EXPECT_EQ(names.constants[1].name, "MENU2_B");
    EXPECT_EQ(names.constants[1].index, 1U);
    EXPECT_EQ(names.constants[2].name, "MENU2_C");
    // 3 and not 2: the index is the place in the list of pictures, with the repeated one counted,
    // not the place among the constants.
    EXPECT_EQ(names.constants[2].index, 3U);
}

TEST(CNames, ArrayNamesRefused)
{
    const std::string_view not_identifier = " is not a C identifier; it names the array";
    const std::string_view keyword = " is a C or C++ keyword or names main(); choose another name for the array";
    const std::string_view reserved =
        " would give reserved identifiers (leading, trailing or double underscores); "
        "choose another name for the array";
    // The words are what follows the quoted name in the message. The one picture used below is
    // good by itself, so each refusal is due to the array's name.
    const struct {
        std::string_view array;
        NamingStatus status;
        std::string_view words;
    } cases[] = {
        {"2frames", NamingStatus::not_identifier, not_identifier},
        {"", NamingStatus::not_identifier, not_identifier},
        {"my-frames", NamingStatus::not_identifier, not_identifier},
        {"caf\xc3\xa9", NamingStatus::not_identifier, not_identifier},
        {"int", NamingStatus::keyword, keyword},
        {"class", NamingStatus::keyword, keyword},
        {"typeof_unqual", NamingStatus::keyword, keyword},
        {"main", NamingStatus::keyword, keyword},
        {"_frames", NamingStatus::reserved, reserved},
        {"frames_", NamingStatus::reserved, reserved},
        {"my__frames", NamingStatus::reserved, reserved},
        {"_", NamingStatus::reserved, reserved},
    };
    for (const auto& [array, status, words] : cases) {
        const FrameNames names = names_of(array, {"a.bmp"});
        EXPECT_EQ(names.status, status) << array;
        std::string refusal = "\"";
        refusal += array;
        refusal += '"';
        refusal += words;
        EXPECT_EQ(names.refusal, refusal) << array;
        EXPECT_TRUE(names.constants.empty()) << array;
    }
    // Near misses of the rules above: keywords are matched whole and by case, so Int and mainframe
    // pass, and a single underscore within a name is allowed.
    for (const std::string_view array : {"Int", "mainframe", "a_b", "x1", "A"}) {
        // Starts with some text to show that a good name empties the message, not just leaves it
        // alone.
        std::string refusal = "unchanged";
        EXPECT_EQ(check_array_name(array, refusal), NamingStatus::ok) << array;
        EXPECT_EQ(refusal, "") << array;
    }
}

TEST(CNames, ClashesAreRefusedNamingBothPictures)
{
    // Clashes are found among the finished constants, so pictures whose paths differ can still
    // collide. The message names the later picture first, then what already has the name. In the
    // guard's row, PIXFOLD_ and FRAMES_PIXFOLD_H join to the very guard that the array pixfold
    // gets, PIXFOLD_FRAMES_PIXFOLD_H.
    const struct {
        std::string_view array;
        std::vector<std::string_view> pictures;
        NamingStatus status;
        std::string_view refusal;
    } cases[] = {
        {"screens", {"x/Logo.png", "y/logo.png"}, NamingStatus::clash,
         "rename a picture; two names would be one:\n"
         "  y/logo.png would define SCREENS_LOGO, which is already the index of x/Logo.png"},
        {"screens", {"main-menu.bmp", "main_menu.bmp"}, NamingStatus::clash,
         "rename a picture; two names would be one:\n"
         "  main_menu.bmp would define SCREENS_MAIN_MENU, which is already the index of main-menu.bmp"},
        {"screens", {"splash.bmp", "count.bmp"}, NamingStatus::clash,
         "rename a picture; two names would be one:\n"
         "  count.bmp would define SCREENS_COUNT, which is already the count"},
        {"pixfold", {"frames-pixfold-h.png"}, NamingStatus::clash,
         "rename a picture; two names would be one:\n"
         "  frames-pixfold-h.png would define PIXFOLD_FRAMES_PIXFOLD_H, which is already the include guard"},
        {"screens", {"a.bmp", "_.bmp", "b.bmp"}, NamingStatus::no_letter_or_digit,
         "the file name of\n  _.bmp\nhas no letter or digit to name its constant; rename it"},
        {"screens", {"\xe6\x97\xa5\xe6\x9c\xac.png"}, NamingStatus::no_letter_or_digit,
         "the file name of\n  \xe6\x97\xa5\xe6\x9c\xac.png\nhas no letter or digit to name its constant; rename it"},
    };
    for (const auto& [array, pictures, status, refusal] : cases) {
        const FrameNames names = names_of(array, pictures);
        EXPECT_EQ(names.status, status) << pictures.back();
        EXPECT_EQ(names.refusal, refusal) << pictures.back();
    }
}

// The page names each picture itself: the stem need not come from the name.
TEST(CNames, StemsGivenApart)
{
    // stem_of would cut both names at their last dot and give walk twice, which would clash as
    // WALK_WALK. The stems given here keep the two apart.
    const NamedPicture pictures[] = {{"walk.gif #1", "walk_0"}, {"walk.gif #2", "walk_1"}};
    const FrameNames names = name_frames("walk", pictures);
    ASSERT_EQ(names.status, NamingStatus::ok) << names.refusal;
    ASSERT_EQ(names.constants.size(), 2U);
    EXPECT_EQ(names.constants[0].name, "WALK_WALK_0");
    EXPECT_EQ(names.constants[1].name, "WALK_WALK_1");
    EXPECT_EQ(names.constants[1].index, 1U);
}

}  // namespace

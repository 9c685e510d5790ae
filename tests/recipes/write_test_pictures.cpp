// write_test_pictures folder
//
// Writes each test picture as folder/NAME.png with the frame it must give as
// folder/NAME.expected (see expected_frame), and prints one line per picture:
// its name, then "two-tone" or "shaded" (see is_two_tone).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "png_file.hpp"
#include "test_files.hpp"
#include "test_pictures.hpp"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: write_test_pictures folder\n", stderr);
        return EXIT_FAILURE;
    }
    try {
        const std::string folder = argv[1];
        for (const TestPicture& picture : test_pictures()) {
            const std::string path = folder + "/" + picture.name;
            write_whole_file(path + ".png", png_file(picture.width, picture.height, picture.format, render(picture)));
            write_whole_file(path + ".expected", expected_frame(picture));
            std::printf("%s %s\n", picture.name.c_str(), is_two_tone(picture) ? "two-tone" : "shaded");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_test_pictures: %s\n", e.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

// The pictures the recipes of docs/recipes.md are checked on, and the frame each must
// give. A picture is drawn in frame coordinates (x from 0 to 256 left to right,
// y from 0 to 64 top to bottom, continuous), whatever its size in pixels, so
// the frame it must become follows from the same shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "png_file.hpp"

struct Colour {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha;
};

struct Shape {
    std::function<bool(double x, double y)> covers;
    Colour colour;
};

struct TestPicture {
    std::string name;
    std::uint32_t width;
    std::uint32_t height;
    PngColour format;
    Colour background;
    std::vector<Shape> shapes;  // later ones drawn over earlier ones
    // Samples per pixel along each axis: 1 takes the colour at the pixel's
    // centre (hard edges), more averages them (anti-aliased edges).
    int samples_per_axis;
};

std::vector<TestPicture> test_pictures();

// The picture's samples, rows top down, in its PNG format.
std::vector<unsigned char> render(const TestPicture& picture);

// Whether the picture is already 256 x 64 and holds only black, white and
// fully transparent pixels: there a dithering recipe has nothing to dither.
bool is_two_tone(const TestPicture& picture);

// The frame the picture must give: 64 lines of 256 characters, '#' where the
// pixel must be lit (the picture is dark there), '.' where it must not be,
// '?' where the pixel straddles dark and light and either answer is right.
std::string expected_frame(const TestPicture& picture);

// Where a frame, lit(x, y) for each pixel, is not the one `expected`
// (expected_frame's or its file's text) says the picture must give: one line
// a wrong pixel, "pixel (x, y) is lit, where the picture is light" or "... is
// not lit, where the picture is dark", left to right and top down. The one
// comparison of every front end's frames of these pictures.
std::vector<std::string> wrong_pixels(const std::string& expected, const std::function<bool(int x, int y)>& lit);

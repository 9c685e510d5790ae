#include "test_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr Colour WHITE{255, 255, 255, 255};
constexpr Colour BLACK{0, 0, 0, 255};
// Paint programs commonly store a transparent pixel's colour as black; a
// recipe that drops the alpha channel shows it so.
constexpr Colour CLEAR{0, 0, 0, 0};
// Colours well clear of mid grey under every usual grey formula, so each tool
// must put them on the same side of the threshold.
constexpr Colour PALE_YELLOW{250, 235, 180, 255};
constexpr Colour SKY_BLUE{150, 200, 250, 255};
constexpr Colour DARK_RED{170, 20, 30, 255};
constexpr Colour DARK_BLUE{30, 50, 160, 255};
// Thresholding red, green and blue one by one, instead of grey, turns these
// into white and black.
constexpr Colour DARK_MAGENTA{150, 0, 150, 255};
constexpr Colour LIGHT_GREEN{100, 250, 100, 255};

struct WeightedSum {
    double red, green, blue, alpha;  // colours summed weighted by alpha (0 to 1 a sample), and the alphas
};

Colour on_white(Colour c)
{
    const auto mix = [&](unsigned char v) {
        return static_cast<unsigned char>((v * c.alpha + 255 * (255 - c.alpha) + 127) / 255);
    };
    return {mix(c.red), mix(c.green), mix(c.blue), 255};
}

double luma(Colour c)  // ITU-R BT.601, on the stored (gamma-encoded) values
{
    const Colour seen = on_white(c);
    return 0.299 * seen.red + 0.587 * seen.green + 0.114 * seen.blue;
}

double luminance(Colour c)  // ITU-R BT.709 weights on linear light, back to the stored scale
{
    const Colour seen = on_white(c);
    const auto linear = [](unsigned char v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(seen.red) + 0.7152 * linear(seen.green) + 0.0722 * linear(seen.blue);
    const double encoded = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
    return 255 * encoded;
}

bool is_dark(Colour c) { return luma(c) < 127.5; }

// Refuses a colour whose side of the threshold depends on the grey formula.
Colour checked(Colour c)
{
    const bool clearly_dark = luma(c) < 96 && luminance(c) < 96;
    const bool clearly_light = luma(c) > 160 && luminance(c) > 160;
    if (!clearly_dark && !clearly_light) {
        throw std::logic_error("a test picture's colour is too near mid grey");
    }
    return c;
}

Colour colour_at(const TestPicture& picture, double x, double y)
{
    Colour colour = picture.background;
    for (const Shape& shape : picture.shapes) {
        if (shape.covers(x, y)) {
            colour = shape.colour;
        }
    }
    return colour;
}

// The average of a picture pixel's samples, weighted by their alpha as a
// painter's anti-aliasing is.
Colour pixel_colour(const TestPicture& picture, std::uint32_t px, std::uint32_t py)
{
    const int n = picture.samples_per_axis;
    const double pixel_width = 256.0 / picture.width;
    const double pixel_height = 64.0 / picture.height;
    WeightedSum sum{};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const Colour c = colour_at(picture, (px + (i + 0.5) / n) * pixel_width, (py + (j + 0.5) / n) * pixel_height);
            const double a = c.alpha / 255.0;
            sum.red += c.red * a;
            sum.green += c.green * a;
            sum.blue += c.blue * a;
            sum.alpha += a;
        }
    }
    if (sum.alpha == 0) {
        return CLEAR;
    }
    const auto channel = [&](double weighted) { return static_cast<unsigned char>(std::lround(weighted / sum.alpha)); };
    return {channel(sum.red), channel(sum.green), channel(sum.blue),
            static_cast<unsigned char>(std::lround(255 * sum.alpha / (n * n)))};
}

// A drawing on the frame's own pixel grid, with the details that scaling,
// thresholding and dithering get wrong: the picture's outermost pixels, single
// pixels and one-pixel gaps, a checkerboard, a lone white pixel in black.
bool drawing_pixel(int x, int y)
{
    const auto in = [](int v, int low, int high) { return low <= v && v <= high; };
    const int dx = x - 100;
    const int dy = y - 32;
    const int ring_dx = x - 160;
    const int ring_radius_squared = ring_dx * ring_dx + dy * dy;
    return x == 0 || x == 255 || y == 0 || y == 63                                    // border
           || (in(x, 6, 25) && in(y, 6, 25))                                          // filled square
           || (in(x, 6, 25) && in(y, 30, 57) && y % 2 == 0)                           // rows of lines
           || (in(x, 32, 39) && in(y, 6, 57) && x % 2 == 0)                           // columns of lines
           || (in(x, 44, 59) && in(y, 6, 21) && (x + y) % 2 == 0)                     // checkerboard
           || (in(x, 44, 59) && in(y, 28, 57) && x % 4 == 0 && y % 4 == 0)            // lone pixels
           || dx * dx + dy * dy <= 24 * 24                                            // disc
           || (ring_radius_squared >= 14 * 14 && ring_radius_squared <= 16 * 16)      // ring
           || (in(y, 6, 57) && x == y + 174)                                          // diagonal
           || (in(x, 236, 250) && in(y, 6, 57) && !(x == 243 && y == 31));            // bar with a hole
}

Shape drawing(Colour ink)
{
    return {[](double x, double y) {
                return drawing_pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
            },
            checked(ink)};
}

Shape disc(double cx, double cy, double r, Colour colour)
{
    return {[=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, checked(colour)};
}

Shape ellipse(double cx, double cy, double rx, double ry, Colour colour)
{
    return {[=](double x, double y) {
                const double u = (x - cx) / rx;
                const double v = (y - cy) / ry;
                return u * u + v * v <= 1;
            },
            checked(colour)};
}

// The points within half `width` of the segment from (x0, y0) to (x1, y1).
Shape stroke(double x0, double y0, double x1, double y1, double width, Colour colour)
{
    return {[=](double x, double y) {
                const double dx = x1 - x0;
                const double dy = y1 - y0;
                const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                const double ex = x - (x0 + t * dx);
                const double ey = y - (y0 + t * dy);
                return ex * ex + ey * ey <= width * width / 4;
            },
            checked(colour)};
}

// A coloured picture with anti-aliased edges: dark shapes that must light, a
// pale one that must not.
std::vector<Shape> coloured_shapes()
{
    return {ellipse(150, 32, 60, 24, SKY_BLUE),      disc(60, 32, 22, DARK_RED),
            stroke(130, 52, 220, 10, 7, DARK_BLUE),    stroke(20, 58, 240, 58, 2.5, DARK_RED),
            disc(20, 28, 13, DARK_MAGENTA),            ellipse(237, 30, 16, 20, LIGHT_GREEN),
            disc(237, 30, 8, DARK_MAGENTA)};
}

}  // namespace

std::vector<TestPicture> test_pictures()
{
    const std::vector<Shape> none;
    return {
        {"blank", 256, 64, PngColour::grey, WHITE, none, 1},
        {"black", 256, 64, PngColour::grey, BLACK, none, 1},
        {"drawing", 256, 64, PngColour::rgb, WHITE, {drawing(BLACK)}, 1},
        {"drawing-on-transparent", 256, 64, PngColour::rgba, CLEAR, {drawing(BLACK)}, 1},
        // Four picture pixels across and three down to each frame pixel.
        {"drawing-large", 1024, 192, PngColour::rgb, WHITE, {drawing(BLACK)}, 1},
        {"colour-soft", 256, 64, PngColour::rgb, checked(PALE_YELLOW), coloured_shapes(), 4},
        // Five picture pixels to two frame pixels: edges fall inside pixels.
        {"colour-soft-large-on-transparent", 640, 160, PngColour::rgba, CLEAR, coloured_shapes(), 4},
        // Enlarged: each picture pixel spreads over 1.6 frame pixels.
        {"colour-soft-small", 160, 40, PngColour::rgb, checked(PALE_YELLOW), coloured_shapes(), 4},
    };
}

std::vector<unsigned char> render(const TestPicture& picture)
{
    std::vector<unsigned char> samples;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const Colour c = pixel_colour(picture, x, y);
            if (picture.format == PngColour::grey) {
                if (c.red != c.green || c.red != c.blue || c.alpha != 255) {
                    throw std::logic_error("a grey test picture holds colour or transparency");
                }
                samples.push_back(c.red);
                continue;
            }
            samples.insert(samples.end(), {c.red, c.green, c.blue});
            if (picture.format == PngColour::rgba) {
                samples.push_back(c.alpha);
            }
        }
    }
    return samples;
}

bool is_two_tone(const TestPicture& picture)
{
    if (picture.width != 256 || picture.height != 64) {
        return false;
    }
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const Colour c = on_white(pixel_colour(picture, x, y));
            const bool grey = c.red == c.green && c.red == c.blue;
            if (!grey || (c.red != 0 && c.red != 255)) {
                return false;
            }
        }
    }
    return true;
}

std::vector<std::string> wrong_pixels(const std::string& expected, const std::function<bool(int x, int y)>& lit)
{
    std::vector<std::string> wrong;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const char must = expected.at(static_cast<std::size_t>(257 * y + x));
            if (must != '?' && (must == '#') != lit(x, y)) {
                wrong.push_back("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                (lit(x, y) ? "lit, where the picture is light" : "not lit, where the picture is dark"));
            }
        }
    }
    return wrong;
}

std::string expected_frame(const TestPicture& picture)
{
    // Enlarging blends each frame pixel with the picture pixels around it, so
    // there a pixel is certain only when the picture is alike for half a
    // picture pixel beyond it on every side.
    const double margin_x = picture.width < 256 ? 128.0 / picture.width : 0;
    const double margin_y = picture.height < 64 ? 32.0 / picture.height : 0;
    constexpr int SAMPLES = 16;  // along each axis of the area that decides a frame pixel
    std::string frame;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            int dark = 0;
            for (int i = 0; i < SAMPLES; ++i) {
                for (int j = 0; j < SAMPLES; ++j) {
                    const double sx = x - margin_x + (1 + 2 * margin_x) * (i + 0.5) / SAMPLES;
                    const double sy = y - margin_y + (1 + 2 * margin_y) * (j + 0.5) / SAMPLES;
                    dark += is_dark(colour_at(picture, sx, sy));
                }
            }
            frame += dark == SAMPLES * SAMPLES ? '#' : dark == 0 ? '.' : '?';
        }
        frame += '\n';
    }
    return frame;
}

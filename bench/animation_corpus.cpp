/*
 * Draws a set of monochrome animations in memory, the same drawing steps on each call because its
 * pseudo-random sequences start from constant seeds. Each scene function calls make once, draws a
 * Canvas for each frame, hands it to add and ends with finish. Most scenes start from a dark
 * canvas and redraw everything, so movement comes from loop counters and a few state variables and
 * not from the previous picture. The order of calls matters: make stores the first delay, which
 * add relies on for the first frame. animation_corpus gathers the results in a fixed order.
 */
#include "animation_corpus.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace pixfold {

namespace {

// These must match the size of DisplayImage: 256 x 64 pixels at eight to a byte fill 2,048 bytes.
constexpr int WIDTH = 256;
constexpr int HEIGHT = 64;

// A dark picture that is drawn on and then copied into an animation. All drawing ends in set,
// which drops pixels outside the picture, so callers may place shapes partly or wholly off the
// edge.
class Canvas {
public:
    DisplayImage image{};

    // The picture is stored as eight pages of 256 bytes. A byte holds eight pixels of one column,
    // the top one in bit 0. Pixel (10, 13) is in page 1, so it is bit 5 of byte 1 * 256 + 10 =
    // 266.
    void set(int x, int y, bool lit = true)
    {
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) {
            return;
        }
        auto& byte = image[static_cast<std::size_t>(y / 8 * WIDTH + x)];
        const auto bit = static_cast<unsigned char>(1u << (y % 8));
        byte = static_cast<unsigned char>(lit ? byte | bit : byte & ~bit);
    }
    // Pixels outside the picture read as dark, which lets invert run over the edge.
    bool get(int x, int y) const
    {
        return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT &&
               (image[static_cast<std::size_t>(y / 8 * WIDTH + x)] >> (y % 8) & 1);
    }
    void fill(int x, int y, int w, int h, bool lit = true)
    {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                set(i, j, lit);
            }
        }
    }
    void invert(int x, int y, int w, int h)
    {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                set(i, j, !get(i, j));
            }
        }
    }
    void frame_box(int x, int y, int w, int h)
    {
        fill(x, y, w, 1);
        fill(x, y + h - 1, w, 1);
        fill(x, y, 1, h);
        fill(x + w - 1, y, 1, h);
    }
    // A 5 x 7 glyph of its own for each character, scaled; 6 x 8 cells.
    void glyph(int x, int y, char c, int scale = 1)
    {
        if (c == ' ') {
            return;
        }
        // The shapes are not a real font. The character's code is scrambled into a seed, and one
        // generator step a row gives five pixels, so a character has the same shape wherever it
        // appears.
        std::uint32_t bits = static_cast<std::uint8_t>(c) * 2654435761u;
        for (int row = 0; row < 7; ++row) {
            bits = bits * 1103515245u + 12345u;
            const unsigned pattern = (bits >> 16) & 0x1F;
            for (int column = 0; column < 5; ++column) {
                if (pattern >> column & 1) {
                    fill(x + column * scale, y + row * scale, scale, scale);
                }
            }
        }
    }
    // Moves one cell of 6 * scale pixels for each character, spaces included. There is no
    // wrapping; what passes the edge is clipped.
    void text(int x, int y, std::string_view s, int scale = 1)
    {
        for (char c : s) {
            glyph(x, y, c, scale);
            x += 6 * scale;
        }
    }
    // A seven-segment digit, w x 2w.
    void digit(int x, int y, int value, int w)
    {
        static constexpr std::array<unsigned, 10> SEGMENTS = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                              0x6D, 0x7D, 0x07, 0x7F, 0x6F};
        // The remainder keeps the index inside the table, so only the last digit of a larger value
        // is drawn. The value must not be negative.
        const unsigned s = SEGMENTS[static_cast<std::size_t>(value % 10)];
        // Bars are a fifth of the width but at least two pixels thick: a digit 22 wide has bars of
        // 4.
        const int t = std::max(2, w / 5);
        // From bit 0 up, the bits stand for the top, upper right, lower right, bottom, lower left,
        // upper left and middle bars.
        if (s & 0x01) fill(x, y, w, t);
        if (s & 0x02) fill(x + w - t, y, t, w);
        if (s & 0x04) fill(x + w - t, y + w, t, w);
        if (s & 0x08) fill(x, y + 2 * w - t, w, t);
        if (s & 0x10) fill(x, y + w, t, w);
        if (s & 0x20) fill(x, y, t, w);
        if (s & 0x40) fill(x, y + w - t / 2, w, t);
    }
};

// Makes filler text of exactly `length` characters that depends only on the seed, with words of 2
// to 8 letters.
std::string words(std::uint32_t seed, std::size_t length)
{
    static constexpr std::string_view LETTERS = "etaoinshrdlucmfwypvbgkqjxz";
    std::string s;
    std::uint32_t x = seed;
    while (s.size() < length) {
        x = x * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, and the remainder brings that to 0 to 6. The high bits
        // are used because the low bits of such a generator repeat after short periods.
        const std::size_t word = 2 + (x >> 28) % 7;
        for (std::size_t i = 0; i < word && s.size() < length; ++i) {
            x = x * 1664525u + 1013904223u;
            // One part picks a place from 0 to 12 and a single bit picks the half of the alphabet,
            // so the index stays within 0 to 25.
            s += LETTERS[(x >> 24) % 13 + ((x >> 20) & 1) * 13];
        }
        s += ' ';
    }
    // The loop adds a space even after the last word, which leaves one character too many; this
    // cuts it off.
    s.resize(length);
    return s;
}

// Starts an animation with no frames but one delay, which waits for the first frame.
Animation make(std::string name, bool ui_like, std::uint16_t delay)
{
    return {std::move(name), ui_like, {}, {delay}};
}

// Appends a copy of the canvas and its delay. A delay of 0 means the same as the frame before, so
// a scene with a steady pace names its delay only in make.
void add(Animation& a, const Canvas& c, std::uint16_t delay = 0)
{
    // The first frame takes the delay that make stored, and a delay passed with it is ignored.
    // From then on each frame brings its own, which keeps the two lists equally long.
    if (!a.frames.empty() || a.delays_ms.empty()) {
        a.delays_ms.push_back(delay ? delay : a.delays_ms.back());
    }
    a.frames.push_back(c.image);
}

// Makes the number of delays equal the number of frames. After at least one add they agree
// already; with no frames this removes the delay left by make.
void finish(Animation& a)
{
    a.delays_ms.resize(a.frames.size());
}

// The logo takes up 46 x 22 pixels. bouncing_logo repeats these numbers in its edge tests, so
// change them together.
void draw_logo(Canvas& c, int x, int y)
{
    c.frame_box(x, y, 46, 22);
    c.text(x + 4, y + 4, "PF", 2);
    c.fill(x + 30, y + 4, 12, 3);
    c.fill(x + 30, y + 10, 8, 3);
    c.fill(x + 30, y + 16, 12, 2);
}

Animation boot_logo_reveal()
{
    Animation a = make("boot logo reveal", true, 40);
    // The finished picture is drawn once, and each step copies a wider part of it from the left.
    Canvas full;
    full.text(28, 14, "PIXFOLD", 4);
    full.text(80, 50, "starting up", 1);
    for (int step = 0; step <= 40; ++step) {
        Canvas c;
        const int shown = step * 7;
        // Seven columns appear a step, capped at the width: step 37 would show 259 and shows 256.
        // Only the rows above 48 are copied, so the small line of text at row 50 first appears in
        // the hold frames.
        for (int x = 0; x < std::min(shown, WIDTH); ++x) {
            for (int y = 0; y < 48; ++y) {
                c.set(x, y, full.get(x, y));
            }
        }
        // The progress bar starts at step 31 with 17 pixels and reaches 170 at step 40; the hold
        // frames show it full at 176.
        if (step > 30) {
            c.fill(40, 58, (step - 30) * 17, 4);
        }
        add(a, c);
    }
    for (int hold = 0; hold < 8; ++hold) {
        Canvas c = full;
        c.fill(40, 58, 176, 4);
        add(a, c, 200);
    }
    finish(a);
    return a;
}

Animation clock()
{
    Animation a = make("clock", true, 1000);
    for (int second = 0; second < 90; ++second) {
        Canvas c;
        // Starts at 12:59:30, so that frame 30 turns to 13:00:00 and five of the six digits change
        // at once.
        const int t = 12 * 3600 + 59 * 60 + 30 + second;
        // Tens and units of hours, minutes and seconds. For the first frame t is 46770, which
        // gives 1, 2, 5, 9, 3, 0.
        const int digits[] = {t / 36000 % 3, t / 3600 % 10, t / 600 % 6, t / 60 % 10, t / 10 % 6, t % 10};
        int x = 16;
        for (int i = 0; i < 6; ++i) {
            c.digit(x, 8, digits[i], 22);
            x += 30;
            // A colon follows the second and fourth digits and moves the next digit 12 pixels
            // further right.
            if (i % 2 == 1 && i < 5) {
                c.fill(x, 20, 4, 4);
                c.fill(x, 36, 4, 4);
                x += 12;
            }
        }
        c.text(70, 56, "FRI 25 DEC", 1);
        add(a, c);
    }
    finish(a);
    return a;
}

Animation text_crawl()
{
    Animation a = make("text crawl", true, 50);
    // A tall text, 40 lines, that scrolls up one pixel a frame.
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < 40; ++i) {
        lines.push_back(words(i + 100, 40));
    }
    for (int offset = 0; offset < 180; ++offset) {
        Canvas c;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int y = static_cast<int>(i) * 10 + 64 - offset;
            if (y > -10 && y < HEIGHT) {
                c.text(8, y, lines[i]);
            }
        }
        add(a, c);
    }
    finish(a);
    return a;
}

Animation scrolling_menu()
{
    Animation a = make("scrolling menu", true, 30);
    const std::array<std::string, 12> items = {"Display",  "Brightness", "Contrast", "Sleep timer", "Sound",
                                               "Language", "Date time",  "Network",  "Bluetooth",   "Storage",
                                               "About",    "Reset"};
    int scroll = 0;
    int selected = 0;
    // Draws the whole menu for one scroll position. The highlight is passed apart from the scroll,
    // so the old item stays marked while the list moves.
    auto draw = [&](int y_scroll, int highlight) {
        Canvas c;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int y = 12 + static_cast<int>(i) * 12 - y_scroll;
            if (y > 0 && y < HEIGHT) {
                c.text(12, y + 2, items[i]);
                c.text(200, y + 2, ">");
                if (static_cast<int>(i) == highlight) {
                    c.invert(8, y, 240, 11);
                }
            }
        }
        // The heading comes last and clears its strip first, which hides rows that have slid up
        // under it.
        c.fill(0, 0, WIDTH, 11, false);
        c.text(4, 2, "SETTINGS");
        c.fill(0, 10, WIDTH, 1);
        return c;
    };
    // Down through the items two pixels a frame, then back up.
    for (int target : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 0}) {
        // Keeps the chosen item in the fourth row once the list scrolls: item 11 wants 96, which
        // puts it at 12 + 132 - 96 = 48. The first four items need no scrolling.
        const int wanted = std::max(0, (target - 3) * 12);
        while (scroll != wanted) {
            // Each wanted position is a multiple of 12, so steps of two land on it exactly.
            // Another row height or step must keep that, or the loop would not end.
            scroll += scroll < wanted ? 2 : -2;
            add(a, draw(scroll, selected));
        }
        selected = target;
        add(a, draw(scroll, selected));
    }
    finish(a);
    return a;
}

Animation bouncing_logo()
{
    Animation a = make("bouncing logo", true, 33);
    int x = 5;
    int y = 3;
    int vx = 3;
    int vy = 1;
    for (int step = 0; step < 150; ++step) {
        Canvas c;
        draw_logo(c, x, y);
        add(a, c);
        // The next position is tested before the move, and the speed turns round if it would cross
        // an edge. At x = 209 the next right edge would be 258, so the logo goes back to 206.
        if (x + vx < 0 || x + vx + 46 > WIDTH) vx = -vx;
        if (y + vy < 0 || y + vy + 22 > HEIGHT) vy = -vy;
        x += vx;
        y += vy;
    }
    finish(a);
    return a;
}

Animation marquee()
{
    Animation a = make("marquee", true, 40);
    const std::string message = words(7, 60);
    const int length = static_cast<int>(message.size()) * 12;
    for (int offset = 0; offset < 240; offset += 2) {
        Canvas c;
        c.frame_box(0, 0, WIDTH, HEIGHT);
        c.text(8, 4, "NOW PLAYING");
        c.fill(1, 14, WIDTH - 2, 1);
        // The message enters at the right edge and moves four pixels a frame, as the offset grows
        // by two and is doubled here.
        c.text(WIDTH - offset * 2 % (length + WIDTH), 26, message, 2);
        c.fill(1, 46, WIDTH - 2, 1);
        c.text(8, 52, "track 04  03:12");
        c.frame_box(0, 0, WIDTH, HEIGHT);
        add(a, c);
    }
    finish(a);
    return a;
}

Animation status_screen()
{
    Animation a = make("status screen", true, 250);
    std::uint32_t noise = 1;
    int level = 30;
    for (int step = 0; step < 120; ++step) {
        Canvas c;
        c.text(2, 1, "STATUS");
        // Swaps between two spellings every four frames, so a small area changes while its
        // surroundings stay.
        c.text(200, 1, step % 8 < 4 ? "ONLINE" : "online");
        c.fill(0, 9, WIDTH, 1);
        char line[64];
        std::snprintf(line, sizeof line, "TEMP %3d.%dC", 20 + step / 13, step * 7 % 10);
        c.text(2, 14, line);
        std::snprintf(line, sizeof line, "VOLT %d.%02dV", 3, 30 + step * 3 % 17);
        c.text(2, 24, line);
        std::snprintf(line, sizeof line, "UP %02d:%02d:%02d", 1, step / 60 + 12, step % 60);
        c.text(2, 34, line);
        noise = noise * 1103515245u + 12345u;
        // A random walk of -3 to 3 a frame, held between 0 and 60. At level 0 the bar has no width
        // and fill draws nothing.
        level = std::clamp(level + static_cast<int>((noise >> 16) % 7) - 3, 0, 60);
        c.frame_box(130, 14, 120, 10);
        c.fill(132, 16, level * 2, 6);
        // A spinner.
        static constexpr int DX[] = {0, 3, 4, 3, 0, -3, -4, -3};
        static constexpr int DY[] = {-4, -3, 0, 3, 4, 3, 0, -3};
        c.fill(240 + DX[step % 8], 40 + DY[step % 8], 2, 2);
        // A history graph that moves one pixel left each frame.
        for (int i = 0; i < 100; ++i) {
            // The curve depends only on i + step, so column i shows in the next frame what column
            // i + 1 shows now.
            const int v = static_cast<int>(8 + 6 * std::sin((i + step) * 0.21) + 3 * std::sin((i + step) * 0.05));
            c.set(130 + i, 62 - v);
        }
        add(a, c);
    }
    finish(a);
    return a;
}

Animation invaders_game()
{
    Animation a = make("small game", true, 50);
    std::array<std::array<bool, 10>, 4> alive{};
    for (auto& row : alive) row.fill(true);
    int fleet_x = 10;
    int fleet_y = 2;
    int direction = 1;
    int ship = 120;
    // A negative shot_x means that no shot is in flight.
    int shot_x = -1;
    int shot_y = 0;
    std::uint32_t random = 5;
    for (int step = 0; step < 150; ++step) {
        Canvas c;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 10; ++column) {
                if (!alive[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]) continue;
                const int x = fleet_x + column * 16;
                const int y = fleet_y + row * 9;
                c.fill(x + 1, y, 8, 2);
                c.fill(x, y + 2, 10, 3);
                c.set(x + (step / 4 % 2 ? 0 : 9), y + 5);
                // The eyes are cut out of the body, so they must follow the fills.
                c.set(x + 2, y + 2, false);
                c.set(x + 7, y + 2, false);
            }
        }
        c.fill(ship, 58, 11, 3);
        c.fill(ship + 4, 56, 3, 2);
        if (shot_x >= 0) {
            c.fill(shot_x, shot_y, 1, 3);
            shot_y -= 3;
            // Finds the cell of the 16 x 9 grid the moved shot is in. The first shot, at x = 125,
            // reaches y = 37 in step 5 with the fleet at (13, 2): column 112 / 16 = 7, row 35 / 9
            // = 3, so it takes one from the bottom row.
            const int column = (shot_x - fleet_x) / 16;
            const int row = (shot_y - fleet_y) / 9;
            if (row >= 0 && row < 4 && column >= 0 && column < 10 &&
                alive[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]) {
                alive[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = false;
                shot_x = -1;
            }
            if (shot_y < 0) shot_x = -1;
        } else if (step % 9 == 0) {
            shot_x = ship + 5;
            shot_y = 52;
        }
        random = random * 1103515245u + 12345u;
        // The ship is 11 pixels wide, so 245 is the last position that shows all of it.
        ship = std::clamp(ship + static_cast<int>((random >> 16) % 5) - 2, 0, 245);
        if (step % 2 == 0) {
            fleet_x += direction;
            if (fleet_x < 2 || fleet_x > 96) {
                direction = -direction;
                fleet_y += 2;
            }
        }
        char score[32];
        std::snprintf(score, sizeof score, "%05d", step * 10);
        c.text(220, 1, score);
        add(a, c);
    }
    finish(a);
    return a;
}

// A picture of smooth shading, as a photograph would give, zoomed step by
// step and dithered by error diffusion each time.
Animation photo_zoom()
{
    Animation a = make("dithered photo zoom", false, 80);
    for (int step = 0; step < 40; ++step) {
        const double zoom = 1.0 + step * 0.03;
        // Starts at zero for each frame. The extra columns and row take the shares that fall
        // outside the picture, so the edges need no tests; pixel x has its entry at x + 1.
        std::array<std::array<int, WIDTH + 2>, HEIGHT + 1> error{};
        Canvas c;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                // Scales about the centre of the picture, from 1.0 in the first step to 2.17 in
                // the last.
                const double u = (x - 128) / zoom;
                const double v = (y - 32) / zoom;
                const double shade = 0.5 + 0.25 * std::sin(u * 0.05 + 0.3 * std::cos(v * 0.11)) +
                                     0.2 * std::cos(std::hypot(u - 30, v + 5) * 0.12) - 0.15 * std::sin(v * 0.08);
                // Errors are kept in sixteenths and divided only when read. The sum is not clamped
                // again, so a carried error can take it outside 0 to 255.
                const int value = std::clamp(static_cast<int>(shade * 255), 0, 255) +
                                  error[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + 1)] / 16;
                const bool lit = value > 127;
                c.set(x, y, lit);
                // The difference between the wanted shade and the dot drawn goes to four
                // neighbours not yet visited, with weights 7, 3, 5 and 1. A value of 100 stays
                // dark and leaves 100, of which the right neighbour gets 700 / 16 = 43.
                const int e = value - (lit ? 255 : 0);
                error[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + 2)] += 7 * e;
                error[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x)] += 3 * e;
                error[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x + 1)] += 5 * e;
                error[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x + 2)] += e;
            }
        }
        add(a, c);
    }
    finish(a);
    return a;
}

}  // namespace

// Draws everything anew on each call, so callers should keep the result. The order here is the
// order of the benchmark's rows.
std::vector<Animation> animation_corpus()
{
    std::vector<Animation> corpus;
    corpus.push_back(boot_logo_reveal());
    corpus.push_back(clock());
    corpus.push_back(text_crawl());
    corpus.push_back(scrolling_menu());
    corpus.push_back(bouncing_logo());
    corpus.push_back(marquee());
    corpus.push_back(status_screen());
    corpus.push_back(invaders_game());
    corpus.push_back(photo_zoom());
    return corpus;
}

}  // namespace pixfold

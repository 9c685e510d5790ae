/* play_frames <packed.pxa>
 * play_frames --linked <packed.pxa>
 *
 * Plays the packed animation through pixfold::player into one frame buffer,
 * as firmware does, and compares each frame it draws with the frame of the
 * library screens in the same place, byte for byte: pixpack packed pixfold's
 * frames of the same pictures. Only the bytes the player names as changed
 * may differ from the frame before. With --linked it plays the stream of the
 * library animation (pixfold_add_frames PACKED, of the same pictures) after
 * checking that it is the file's, byte for byte. */
#include <stdio.h>
#include <string.h>

#include "animation.h"
#include "pixfold_player.h"
#include "screens.h"

/* Larger than the three frames' stream can be, so a longer file is seen. */
static unsigned char stream[4 * 2048 * 3];
static unsigned char frame[2048];
static unsigned char before[2048];

/* Whether every byte outside the changed ranges is as it was. */
static int only_changed_differ(const struct pixfold_player* player)
{
    unsigned page;
    for (page = 0; page < 8; ++page) {
        unsigned column;
        unsigned count = pixfold_player_changed(player, page, &column);
        unsigned x;
        for (x = 0; x < 256; ++x) {
            const int inside = x >= column && x < column + count;
            if (!inside && frame[page * 256 + x] != before[page * 256 + x]) {
                return 0;
            }
        }
    }
    return 1;
}

int main(int argc, char* argv[])
{
    struct pixfold_player player;
    size_t size;
    size_t played = 0;
    int result;
    int linked;
    const char* path;
    FILE* file;
    linked = argc == 3 && strcmp(argv[1], "--linked") == 0;
    if (argc != 2 && !linked) {
        printf("usage: play_frames [--linked] packed.pxa\n");
        return 2;
    }
    path = argv[argc - 1];
    file = fopen(path, "rb");
    if (file == NULL) {
        printf("cannot open %s\n", path);
        return 1;
    }
    size = fread(stream, 1, sizeof stream, file);
    (void)fclose(file);
    if (linked && (size != ANIMATION_SIZE || memcmp(stream, animation, size) != 0)) {
        printf("the linked stream differs from %s\n", path);
        return 1;
    }
    if (size == sizeof stream || pixfold_player_open(&player, linked ? animation : stream, size) != 0) {
        printf("%s is not a packed animation of the frames\n", path);
        return 1;
    }
    while ((result = pixfold_player_next(&player, frame)) == 1) {
        if (played == sizeof screens / sizeof screens[0] || memcmp(frame, screens[played], sizeof frame) != 0) {
            printf("frame %u differs from screens[%u]\n", (unsigned)played, (unsigned)played);
            return 1;
        }
        if (played != 0 && !only_changed_differ(&player)) {
            printf("frame %u changed bytes the player did not name\n", (unsigned)played);
            return 1;
        }
        memcpy(before, frame, sizeof frame);
        ++played;
    }
    if (result != 0 || played != sizeof screens / sizeof screens[0]) {
        printf("the player stopped after %u frames with %d\n", (unsigned)played, result);
        return 1;
    }
    if (linked && played != ANIMATION_COUNT) {
        printf("%u frames played, where the header counts %u\n", (unsigned)played, (unsigned)ANIMATION_COUNT);
        return 1;
    }
    printf("%u frames played, delay %u ms\n", (unsigned)played, pixfold_player_delay(&player));
    return 0;
}

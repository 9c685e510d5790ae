/* check_frames <folder>
 *
 * Compares every frame of the library screens with the frame pixfold wrote
 * of the same picture, <folder>/<picture stem>.lcd, byte for byte, reaching
 * each through the index constant the header names for it. */
#include <stdio.h>
#include <string.h>

#include "screens.h"

struct expected_frame {
    int index;
    const char* file_name;
};

static const struct expected_frame EXPECTED[] = {
    {SCREENS_SPLASH, "splash.lcd"},
    {SCREENS_MAIN_MENU, "main-menu.lcd"},
    {SCREENS_BUNDLED_EXAMPLE, "bundled-example.lcd"},
};
#define EXPECTED_COUNT (sizeof EXPECTED / sizeof EXPECTED[0])

/* Returns 1 when the file holds exactly the 2048 bytes of frame. */
static int matches(const char* folder, const struct expected_frame* expected)
{
    char path[4096];
    unsigned char frame[2049];
    size_t length;
    FILE* file;
    (void)snprintf(path, sizeof path, "%s/%s", folder, expected->file_name);
    file = fopen(path, "rb");
    if (file == NULL) {
        printf("cannot open %s\n", path);
        return 0;
    }
    length = fread(frame, 1, sizeof frame, file);
    (void)fclose(file);
    if (length != sizeof screens[0] || memcmp(frame, screens[expected->index], sizeof screens[0]) != 0) {
        printf("screens[%d] differs from %s\n", expected->index, path);
        return 0;
    }
    return 1;
}

int main(int argc, char* argv[])
{
    size_t i;
    int all_match = 1;
    if (argc != 2) {
        printf("usage: check_frames folder\n");
        return 2;
    }
    if (SCREENS_COUNT != EXPECTED_COUNT || sizeof screens != EXPECTED_COUNT * 2048) {
        printf("screens holds %d frames in %u bytes\n", SCREENS_COUNT, (unsigned)sizeof screens);
        return 1;
    }
    for (i = 0; i < EXPECTED_COUNT; ++i) {
        if (EXPECTED[i].index != (int)i) {
            printf("%s has index %d, not %u\n", EXPECTED[i].file_name, EXPECTED[i].index, (unsigned)i);
            all_match = 0;
        }
        all_match &= matches(argv[1], &EXPECTED[i]);
    }
    if (!all_match) {
        return 1;
    }
    printf("%d frames match\n", SCREENS_COUNT);
    return 0;
}

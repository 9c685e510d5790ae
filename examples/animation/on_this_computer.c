/* animation <frames.lcd>
 *
 * The firmware's play loop on this computer, once through the animation,
 * with a display that keeps what it is sent in its own memory and counts the
 * bytes: after each frame, what the display holds must be that frame of the
 * .lcd file (the frames pixprep makes of the same pictures), byte for byte.
 * Says how many bytes it sent, against what full frames take; a frame that
 * differs, or a file of another number of frames, fails with status 1. */
#include <stdio.h>
#include <string.h>

#include "display.h"
#include "loading.h"
#include "show_frames.h"

static unsigned char shown[2048];  /* the display's memory */
static unsigned long sent;

void display_send(unsigned page, unsigned column, const unsigned char *bytes, unsigned count)
{
    memcpy(&shown[page * 256 + column], bytes, count);
    sent += count;
}

void wait_ms(unsigned ms)
{
    (void)ms;  /* shown at once: the check needs no time */
}

int main(int argc, char *argv[])
{
    static unsigned char frame[2048];
    static unsigned char expected[2048];
    struct pixfold_player player;
    unsigned long frames = 0;
    int result;
    FILE *file;
    if (argc != 2) {
        printf("usage: animation frames.lcd\n");
        return 2;
    }
    file = fopen(argv[1], "rb");
    if (file == NULL) {
        printf("cannot open %s\n", argv[1]);
        return 1;
    }
    /* What the display holds before the first frame: anything. */
    memset(shown, 0x5A, sizeof shown);
    if (pixfold_player_open(&player, loading, LOADING_SIZE) != 0) {
        printf("the linked animation is not one the player takes\n");
        return 1;
    }
    while ((result = show_next_frame(&player, frame)) == 1) {
        if (fread(expected, 1, sizeof expected, file) != sizeof expected) {
            printf("frame %lu is not in %s\n", frames, argv[1]);
            return 1;
        }
        if (memcmp(shown, expected, sizeof shown) != 0) {
            printf("the display shows frame %lu otherwise than %s\n", frames, argv[1]);
            return 1;
        }
        ++frames;
    }
    if (result != 0 || fread(expected, 1, 1, file) != 0) {
        printf("the animation ended after %lu frames with %d, before %s did\n", frames, result, argv[1]);
        return 1;
    }
    (void)fclose(file);
    printf("%lu frames shown as %s holds them, %lu bytes sent to the display where full frames take %lu\n", frames,
           argv[1], sent, frames * 2048ul);
    return sent < frames * 2048ul ? 0 : 1;
}

/* draw_frame <seed> <frame.lcd>
 *
 * Writes 2048 bytes of a sequence of its own seed, the same as the check
 * script's: pixunfold turns it into a picture whose frame it is. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char* argv[])
{
    long x;
    int i;
    FILE* file;
    if (argc != 3) {
        fprintf(stderr, "usage: draw_frame seed frame.lcd\n");
        return 2;
    }
    x = strtol(argv[1], NULL, 10);
    file = fopen(argv[2], "wb");
    if (file == NULL) {
        return 1;
    }
    for (i = 0; i < 2048; ++i) {
        x = (x * 75 + 74) % 65537;
        (void)fputc((int)(x % 256), file);
    }
    return fclose(file) == 0 ? 0 : 1;
}

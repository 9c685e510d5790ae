/* Sends every byte of every frame to a port, read from flash. */
#include <avr/io.h>
#include <avr/pgmspace.h>

#include "screens.h"

int main(void)
{
    unsigned i;
    unsigned char frame;
    for (frame = 0; frame < SCREENS_COUNT; ++frame) {
        for (i = 0; i < sizeof screens[0]; ++i) {
            PORTB = pgm_read_byte(&screens[frame][i]);
        }
    }
    return 0;
}

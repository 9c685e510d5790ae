/*
 * Has the player decode into the caller's buffer, then takes one run of changed columns per page
 * and forwards the non-empty ones to the display.
 */
#include "show_frames.h"

#include "display.h"

int show_next_frame(struct pixfold_player *player, unsigned char frame[2048])
{
    const int result = pixfold_player_next(player, frame);
    unsigned page;
    if (result != 1) {
        return result;
    }
    for (page = 0; page < 8; ++page) {
        unsigned column;
        const unsigned count = pixfold_player_changed(player, page, &column);
        if (count != 0) {
            display_send(page, column, &frame[page * 256 + column], count);
        }
    }
    return result;
}

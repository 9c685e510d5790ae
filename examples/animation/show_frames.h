/* Playing a packed animation onto the display, a frame at a time. */
#ifndef SHOW_FRAMES_H
#define SHOW_FRAMES_H

#include "pixfold_player.h"

/* Draws the player's next frame into `frame`, which holds the frame before
 * it, and sends the display the bytes the player says may have changed: every
 * byte of a key frame, the changed columns of each page of any other.
 * Returns what pixfold_player_next returns: 1 for a frame shown, 0 after the
 * last, negative for a damaged stream, when nothing is sent. */
int show_next_frame(struct pixfold_player *player, unsigned char frame[2048]);

#endif

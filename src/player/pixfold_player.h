/* pixfold_player: plays a packed animation (.pxa) of 256 x 64 frames in the
 * page layout of pixfold's frames, on a microcontroller.
 *
 * C99, no allocation, nothing of the C library but memcpy and memset. The
 * player decodes each frame in place into the caller's 2,048-byte frame
 * buffer, over the frame before it, and keeps its own state in the struct
 * below (32 bytes where a pointer takes 4, 26 where it takes 2). The stream
 * is only read, so it may stay in flash.
 *
 * A damaged or hostile stream never makes the player read outside the
 * `size` bytes given to pixfold_player_open, write outside `frame`, or run
 * without end: a frame takes at most 2,048 operations and one pass over the
 * stream, and ends with a negative code where the stream is not what it
 * should be.
 *
 *     struct pixfold_player player;
 *     static unsigned char frame[2048];
 *     if (pixfold_player_open(&player, animation, sizeof animation) == 0) {
 *         while (pixfold_player_next(&player, frame) == 1) {
 *             for (unsigned page = 0; page < 8; ++page) {
 *                 unsigned column;
 *                 unsigned count = pixfold_player_changed(&player, page, &column);
 *                 if (count) send(page, column, &frame[page * 256 + column], count);
 *             }
 *             wait_ms(pixfold_player_delay(&player));
 *         }
 *     }
 *
 * The format is described byte by byte in docs/packed-animations.md. */
#ifndef PIXFOLD_PLAYER_H
#define PIXFOLD_PLAYER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What pixfold_player_open returns for a stream it does not take. */
#define PIXFOLD_PLAYER_NOT_PACKED (-1)  /* no "PXA" magic: not a packed animation */
#define PIXFOLD_PLAYER_VERSION (-2)     /* a version of the format this player does not know */
#define PIXFOLD_PLAYER_TRUNCATED (-3)   /* shorter than its header and key frame table */
/* What pixfold_player_next and pixfold_player_seek return for a damaged stream. */
#define PIXFOLD_PLAYER_DAMAGED (-4)

/* The player's state. Its members are the player's own: read them through
 * the functions below. */
struct pixfold_player {
    const unsigned char *stream;  /* the stream's first byte */
    const unsigned char *next;    /* the next frame's first byte */
    const unsigned char *end;     /* one past the stream's last byte */
    unsigned short left;          /* frames not played yet, as far as known */
    unsigned short delay;         /* how long the last frame stays, in milliseconds */
    /* Each page's first changed column subtracted from 255, then each page's
     * last, both 0 before anything changed. */
    unsigned char changed[16];
};

/* Takes the `size` bytes at `stream` as a packed animation and sets the
 * player to its first frame. Returns 0, or PIXFOLD_PLAYER_NOT_PACKED,
 * PIXFOLD_PLAYER_VERSION or PIXFOLD_PLAYER_TRUNCATED, leaving `p` unusable.
 * Opening again plays the animation again from its start. */
int pixfold_player_open(struct pixfold_player *p, const unsigned char *stream, size_t size);

/* Decodes the next frame into `frame`, which holds the frame before it (any
 * bytes before the first frame, which is drawn whole). Returns 1 when `frame`
 * holds the next frame, 0 when all frames were played (`frame` is left as it
 * was), or PIXFOLD_PLAYER_DAMAGED when the stream is damaged: `frame` then
 * holds unspecified bytes, and each further call fails again. */
int pixfold_player_next(struct pixfold_player *p, unsigned char frame[2048]);

/* Sets the player to the stream's key frame number `key` (0 is the first
 * frame), from which pixfold_player_next draws the animation whole again, so
 * that the frame buffer's bytes do not matter. Returns 0, or
 * PIXFOLD_PLAYER_DAMAGED when the stream has no such key frame, leaving the
 * player as it was. Call it only on a player that opened. Inline, so that
 * firmware that never seeks carries none of it. */
static inline int pixfold_player_seek(struct pixfold_player *p, unsigned key)
{
    const unsigned char *stream = p->stream;
    const unsigned char *entry;
    unsigned long offset;
    if (key >= (stream[6] | (unsigned)stream[7] << 8)) {
        return PIXFOLD_PLAYER_DAMAGED;
    }
    entry = stream + 8 + 4 * (size_t)key;
    offset = entry[0] | (unsigned long)entry[1] << 8 | (unsigned long)entry[2] << 16 | (unsigned long)entry[3] << 24;
    if (offset >= (unsigned long)(p->end - stream)) {
        return PIXFOLD_PLAYER_DAMAGED;
    }
    p->next = stream + offset;
    /* The key frame says how many frames are left. */
    p->left = 1;
    return 0;
}

/* How long the frame pixfold_player_next last drew stays shown, in
 * milliseconds. */
static inline unsigned pixfold_player_delay(const struct pixfold_player *p)
{
    return p->delay;
}

/* After pixfold_player_next returned 1: the bytes of `page` (0 to 7) it may
 * have changed: `count` bytes from column `*column` on, returned as the count, 0
 * when the page is as it was. Bytes outside these are unchanged; bytes inside
 * may have been written with the value they had. */
static inline unsigned pixfold_player_changed(const struct pixfold_player *p, unsigned page, unsigned *column)
{
    unsigned first = 255u - p->changed[page];
    unsigned last = p->changed[page + 8];
    *column = first;
    return last >= first ? last - first + 1u : 0u;
}

#ifdef __cplusplus
}
#endif

#endif

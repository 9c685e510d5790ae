/* The player of packed animations; the format is in docs/packed-animations.md.
 * Written for code size first: every count is checked against the frame
 * before it is used, and a read past the stream's end yields zeros and marks
 * the frame damaged, so that no path needs its own check of the stream. */
#include "pixfold_player.h"

#include <string.h>

#define PIXFOLD_FRAME_SIZE 2048u
#define PIXFOLD_HEADER_SIZE 8u
#define PIXFOLD_KEY_ENTRY_SIZE 4u

/* A frame's flags. */
#define PIXFOLD_KEY 1u
#define PIXFOLD_DELAY 2u
#define PIXFOLD_BACKWARD 4u
#define PIXFOLD_SAME 8u

/* One frame's decoding: the stream is read through here, and the player
 * moves on only when the frame is whole. */
struct pixfold_decoding {
    struct pixfold_player *p;
    const unsigned char *next;
    unsigned char damaged;
};

static unsigned pixfold_byte(struct pixfold_decoding *d)
{
    if (d->next == d->p->end) {
        d->damaged = 1;
        return 0;
    }
    return *d->next++;
}

static unsigned pixfold_pair(struct pixfold_decoding *d)
{
    unsigned low = pixfold_byte(d);
    return low | pixfold_byte(d) << 8;
}

int pixfold_player_open(struct pixfold_player *p, const unsigned char *stream, size_t size)
{
    unsigned long first;
    if (size < PIXFOLD_HEADER_SIZE || stream[0] != 'P' || stream[1] != 'X' || stream[2] != 'A') {
        return PIXFOLD_PLAYER_NOT_PACKED;
    }
    if (stream[3] != 1) {
        return PIXFOLD_PLAYER_VERSION;
    }
    first = PIXFOLD_HEADER_SIZE + PIXFOLD_KEY_ENTRY_SIZE * (stream[6] | (unsigned long)stream[7] << 8);
    if (first > size) {
        return PIXFOLD_PLAYER_TRUNCATED;
    }
    p->stream = stream;
    p->end = stream + size;
    p->next = stream + first;
    /* Until the first frame, a key frame, says how many there are. */
    p->left = 1;
    p->delay = 0;
    return 0;
}

int pixfold_player_next(struct pixfold_player *p, unsigned char frame[2048])
{
    struct pixfold_decoding d;
    unsigned at = 0;
    unsigned flags;
    unsigned flip;
    if (!p->left) {
        return 0;
    }
    d.p = p;
    d.next = p->next;
    d.damaged = 0;
    flags = pixfold_byte(&d);
    flip = flags & PIXFOLD_BACKWARD ? 0x7FFu : 0u;
    memset(p->changed, 0, sizeof p->changed);
    if (flags & PIXFOLD_KEY) {
        p->left = (unsigned short)pixfold_pair(&d);
        memset(frame, 0, PIXFOLD_FRAME_SIZE);
        memset(p->changed, 255, sizeof p->changed);
    }
    if (flags & PIXFOLD_DELAY) {
        p->delay = (unsigned short)pixfold_pair(&d);
    }
    if (flags & PIXFOLD_SAME) {
        at = PIXFOLD_FRAME_SIZE;
    }
    /* Each operation moves on by at least one position or reads at least
     * three bytes, so a frame ends within 2,048 operations and a third of
     * the stream's bytes. */
    while (at < PIXFOLD_FRAME_SIZE) {
        unsigned operation = pixfold_byte(&d);
        unsigned count = operation & 63u;
        unsigned source = 0;
        if (count == 63u) {
            count = pixfold_pair(&d);
        }
        ++count;
        operation >>= 6;
        if (operation == 2) {
            source = pixfold_byte(&d);
        } else if (operation == 3) {
            source = pixfold_pair(&d) & 0x3FFFu;
        }
        if (count > PIXFOLD_FRAME_SIZE - at) {
            return PIXFOLD_PLAYER_DAMAGED;
        }
        if (operation == 1) {
            at += count;
            continue;
        }
        for (; count; --count, ++at) {
            unsigned value;
            unsigned place = at ^ flip;
            unsigned page = place >> 8;
            unsigned column = place & 255u;
            if (!operation) {
                value = pixfold_byte(&d);
            } else {
                /* Bits 0-10 of a copy's source are its distance less one,
                 * bits 11-13 its shift. */
                unsigned from = ((at - (source & 0x7FFu) - 1u) & 0x7FFu) ^ flip;
                value = (frame[from] | (unsigned)frame[(from + 256u) & 0x7FFu] << 8) >> (source >> 11 & 7u);
            }
            frame[place] = (unsigned char)value;
            {
                unsigned char *changed = p->changed + page;
                if (255u - column > changed[0]) {
                    changed[0] = (unsigned char)(255u - column);
                }
                if (column > changed[8]) {
                    changed[8] = (unsigned char)column;
                }
            }
        }
    }
    if (d.damaged) {
        return PIXFOLD_PLAYER_DAMAGED;
    }
    p->next = d.next;
    --p->left;
    return 1;
}

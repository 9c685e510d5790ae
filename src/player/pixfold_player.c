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
#define PIXFOLD_COLUMNS 16u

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

/* The little-endian number of `bytes` bytes at `at`. */
static unsigned long pixfold_number(const unsigned char *at, unsigned bytes)
{
    unsigned long number = 0;
    while (bytes--) {
        number = number << 8 | at[bytes];
    }
    return number;
}

int pixfold_player_open(struct pixfold_player *p, const unsigned char *stream, size_t size)
{
    unsigned long first;
    if (size < PIXFOLD_HEADER_SIZE || pixfold_number(stream, 3) != 0x415850ul) { /* "PXA" */
        return PIXFOLD_PLAYER_NOT_PACKED;
    }
    if (stream[3] != 1) {
        return PIXFOLD_PLAYER_VERSION;
    }
    first = PIXFOLD_HEADER_SIZE + PIXFOLD_KEY_ENTRY_SIZE * pixfold_number(stream + 6, 2);
    if (first > size) {
        return PIXFOLD_PLAYER_TRUNCATED;
    }
    p->stream = stream;
    p->end = stream + size;
    p->next = stream + first;
    /* Until the first frame, a key frame, says how many follow. */
    p->left = 1;
    p->delay = 0;
    return 0;
}

int pixfold_player_seek(struct pixfold_player *p, unsigned key)
{
    unsigned long offset;
    if (key >= pixfold_number(p->stream + 6, 2)) {
        return PIXFOLD_PLAYER_DAMAGED;
    }
    offset = pixfold_number(p->stream + PIXFOLD_HEADER_SIZE + PIXFOLD_KEY_ENTRY_SIZE * (size_t)key, 4);
    if (offset >= (unsigned long)(p->end - p->stream)) {
        return PIXFOLD_PLAYER_DAMAGED;
    }
    p->next = p->stream + offset;
    p->left = 1;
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
    if (flags > 31u || !p->left) {
        return PIXFOLD_PLAYER_DAMAGED;
    }
    /* Each operation advances by at least a byte, so the frame ends after
     * at most 2,048 of them. */
    while (at < PIXFOLD_FRAME_SIZE) {
        unsigned operation = pixfold_byte(&d);
        unsigned count = operation & 63u;
        unsigned source = 0;
        if (count == 63u) {
            unsigned extra = pixfold_byte(&d);
            if (extra & 0x80u) {
                extra = 128u + ((extra & 0x7Fu) << 8 | pixfold_byte(&d));
            }
            count += extra;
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
            unsigned page;
            unsigned column;
            if (flags & PIXFOLD_COLUMNS) {
                place = (place << 8 & 0x700u) | place >> 3;
            }
            page = place >> 8;
            column = place & 255u;
            if (!operation) {
                value = pixfold_byte(&d);
            } else {
                unsigned from = ((at - (source & 0x7FFu) - 1u) & 0x7FFu) ^ flip;
                if (flags & PIXFOLD_COLUMNS) {
                    from = (from << 8 & 0x700u) | from >> 3;
                }
                value = (frame[from] | (unsigned)frame[(from + 256u) & 0x7FFu] << 8) >> (source >> 11 & 7u);
            }
            frame[place] = (unsigned char)value;
            if (255u - column > p->changed[page]) {
                p->changed[page] = (unsigned char)(255u - column);
            }
            if (column > p->changed[page + 8]) {
                p->changed[page + 8] = (unsigned char)column;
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

/* What the animation needs of the board: a display controller that takes a
 * run of column bytes at a page and column, as page-addressed 256 x 64
 * controllers do, and a way to wait. Each build gives its own. */
#ifndef DISPLAY_H
#define DISPLAY_H

/* Sends `count` bytes, from column `column` of page `page` on, to the
 * display's memory. */
void display_send(unsigned page, unsigned column, const unsigned char *bytes, unsigned count);

/* Returns after `ms` milliseconds. */
void wait_ms(unsigned ms);

#endif

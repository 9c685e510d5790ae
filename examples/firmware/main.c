/* Shows the main menu. lcd_write stands for the display driver; built for
   the computer, it writes the frame to standard output. */
#include <stdio.h>

#include "screens.h"

static void lcd_write(const unsigned char* frame, size_t size)
{
    fwrite(frame, 1, size, stdout);
}

int main(void)
{
    lcd_write(screens[SCREENS_MAIN_MENU], sizeof screens[SCREENS_MAIN_MENU]);
    return 0;
}

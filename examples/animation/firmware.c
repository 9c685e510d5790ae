/* The firmware: the animation over and over, each frame for its delay, on a
 * page-addressed controller behind SPI. The addresses are an STM32F4's SPI1
 * and GPIOA; a board of another family puts its own here. The stream stays
 * where the linker put it, in flash, and is read in place. */
#include <stdint.h>

#include "display.h"
#include "loading.h"
#include "show_frames.h"

#define SPI_STATUS (*(volatile uint32_t *)0x40013008u)
#define SPI_DATA (*(volatile uint32_t *)0x4001300Cu)
#define SPI_TRANSMIT_EMPTY 0x2u
#define SPI_BUSY 0x80u
/* The controller's data/command line, on GPIOA pin 8. */
#define GPIO_SET_RESET (*(volatile uint32_t *)0x40020018u)
#define DATA_LINE (1u << 8)
/* SysTick, counting down a millisecond at a time at 16 MHz. */
#define SYSTICK_CONTROL (*(volatile uint32_t *)0xE000E010u)
#define SYSTICK_RELOAD (*(volatile uint32_t *)0xE000E014u)
#define SYSTICK_COUNTED 0x10000u

static unsigned char frame[2048];

static void spi_byte(unsigned char byte)
{
    while ((SPI_STATUS & SPI_TRANSMIT_EMPTY) == 0) {
    }
    SPI_DATA = byte;
}

static void spi_done(void)
{
    while ((SPI_STATUS & SPI_BUSY) != 0) {
    }
}

void display_send(unsigned page, unsigned column, const unsigned char *bytes, unsigned count)
{
    unsigned i;
    spi_done();
    GPIO_SET_RESET = DATA_LINE << 16;  /* commands: the page, then the column */
    spi_byte((unsigned char)(0xB0u | page));
    spi_byte((unsigned char)(0x10u | column >> 4));
    spi_byte((unsigned char)(column & 0x0Fu));
    spi_done();
    GPIO_SET_RESET = DATA_LINE;  /* then the bytes */
    for (i = 0; i < count; ++i) {
        spi_byte(bytes[i]);
    }
}

void wait_ms(unsigned ms)
{
    SYSTICK_RELOAD = 16000u - 1u;
    SYSTICK_CONTROL = 5u;  /* on, from the processor's clock */
    while (ms-- != 0) {
        while ((SYSTICK_CONTROL & SYSTICK_COUNTED) == 0) {
        }
    }
    SYSTICK_CONTROL = 0u;
}

int main(void)
{
    struct pixfold_player player;
    for (;;) {
        if (pixfold_player_open(&player, loading, LOADING_SIZE) != 0) {
            return 1;
        }
        while (show_next_frame(&player, frame) == 1) {
            wait_ms(pixfold_player_delay(&player));
        }
    }
}

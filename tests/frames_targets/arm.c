/* A reset handler that hands both frame arrays to a DMA register. The
 * three bytes before the frames in their section make the linker align them. */
#include "icons.h"
#include "screens.h"

__attribute__((section(".qspi_frames"), used)) const unsigned char qspi_header[3] = {1, 2, 3};

void reset(void);

void reset(void)
{
    volatile const unsigned char** dma_source = (volatile const unsigned char**)0x40026400u;
    *dma_source = screens[SCREENS_COUNT - 1];
    *dma_source = icons[0];
    *dma_source = qspi_header;
    for (;;) {
    }
}

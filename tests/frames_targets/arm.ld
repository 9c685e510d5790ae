/* A Cortex-M with internal flash and a QSPI flash mapped at 0x90000000. */
ENTRY(reset)
MEMORY
{
    FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 1M
    QSPI (r) : ORIGIN = 0x90000000, LENGTH = 16M
}
SECTIONS
{
    .text : { *(.text*) *(.rodata*) } > FLASH
    .qspi_frames : { KEEP(*(.qspi_frames)) } > QSPI
}

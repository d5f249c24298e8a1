/* Lays out INTRO.EXE: a 32-byte MZ header without relocations, then the
 * image that DOS loads at the paragraph after the PSP. CS in the header
 * is 0, so DOS points it at that paragraph; every offset below is counted
 * from it, and the start-up code gives DS, ES and SS the same segment. The picture is stored last in the file and moved up by
 * the start-up code to its own paragraphs above the stack, so the zeroed
 * data and the stack take no room in the file. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

kHeaderBytes = 32;
kStackBytes = 6144;
kStartupStackBytes = 256;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__file_bytes % 512)              /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)      /* 512-byte pages */
    SHORT(0)                               /* relocations: none */
    SHORT(kHeaderBytes / 16)               /* header paragraphs */
    SHORT(__extra_paragraphs)              /* minimum memory beyond the image */
    SHORT(__extra_paragraphs)              /* maximum: no more than that */
    SHORT(__startup_stack_paragraph)       /* SS, relative to the image */
    SHORT(kStartupStackBytes)              /* SP */
    SHORT(0)                               /* checksum, unused */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS, relative to the image */
    SHORT(kHeaderBytes - 4)                /* relocation table (empty) */
    SHORT(0)                               /* overlay */
    LONG(0)
  }

  .text 0 : AT(kHeaderBytes)
  {
    KEEP(*(.text.startup))
    *(.text .text.*)
  }
  .rodata : AT(ADDR(.rodata) + kHeaderBytes)
  {
    *(EXCLUDE_FILE(*picture_assets*) .rodata EXCLUDE_FILE(*picture_assets*) .rodata.*)
    *picture_assets*(.rodata.PictureColorTable)
  }
  .data : AT(ADDR(.data) + kHeaderBytes)
  {
    __made_assets_start = .;
    KEEP(*(.made_assets))
    __made_assets_end = .;
    *(.data .data.*)
  }
  __image_end = .;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  . = ALIGN(16) + kStackBytes;
  __stack_top = .;

  .picture ALIGN(32) : AT(ALIGN(__image_end, 16) + kHeaderBytes)
  {
    *picture_assets*(.rodata.PictureImage)
  }
  /* DOS starts the program on this small stack above the picture's place:
   * the real stack lies inside the picture's stored copy until the start-up
   * code has moved it, and nothing may be pushed there before. */
  . = ALIGN(16);
  __startup_stack_paragraph = . / 16;
  . += kStartupStackBytes;
  __memory_end = .;

  __picture_paragraph = ADDR(.picture) / 16;
  __picture_load_paragraph = (LOADADDR(.picture) - kHeaderBytes) / 16;
  __picture_bytes = SIZEOF(.picture);
  __file_bytes = LOADADDR(.picture) + SIZEOF(.picture);
  __extra_paragraphs = (__memory_end - (__file_bytes - kHeaderBytes) + 15) / 16;

  /* Everything the C++ code reaches through 16-bit registers (DAC blocks,
   * DOS buffers, the stack) must lie below 64 KiB; nothing may need a
   * constructor run before main. */
  ASSERT(__stack_top <= 0xFFF0, "code, data and stack exceed 64 KiB")
  ASSERT(SIZEOF(.picture) == 64000, "the picture section must hold exactly PictureImage")
  /* A made intro's asset section (its colours and credits lines, only in
   * the template intro-make fills) comes on top of that. */
  ASSERT(__file_bytes - (__made_assets_end - __made_assets_start) < 80 * 1024, "INTRO.EXE must stay under 80 KB")

  .init_array : { *(.init_array* .ctors*) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

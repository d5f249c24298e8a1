; Entry of INTRO.EXE and the two interrupt handlers the DOS runtime takes
; over. The program is one block of memory addressed from one base: CS, DS,
; ES and SS all hold the segment of the image's first paragraph, so the C++
; code's 32-bit near offsets and its 16-bit stack pointer name the same bytes.
;
; Memory above the base, as the linker script lays it out:
;   code, constants, data | zeroed data | stack (SP below 64 KiB) | picture
; The picture (64,000 bytes) is stored in the file straight after the data
; and is moved up to its own paragraphs above the stack here, before the
; zeroed data is cleared over its old place. It lies past the 64 KiB a
; segment reaches from the base, so the C++ code never touches it through
; DS: the frame copy loads the picture's own paragraph into a segment
; register. Nothing here leaves real mode or changes a segment limit, so the
; program also runs in virtual-8086 mode under a memory manager (EMM386).

bits 16
cpu 386

extern DosMain, DosCtrlCExit
extern dosBreakFlag
extern __bss_start, __bss_end, __stack_top
extern __picture_load_paragraph, __picture_paragraph, __picture_bytes

section .text.startup progbits alloc exec nowrite

global _start
_start:
    cld
    ; SS:SP is a small stack above the picture's place (see the linker
    ; script); no interrupt may push onto the real stack's bytes, part of
    ; the picture's stored copy, until the move below is done.
    cli

    ; Move the picture up: source and destination overlap with the
    ; destination higher, so copy from the last byte downwards.
    mov ax, cs
    add ax, __picture_load_paragraph
    mov ds, ax
    mov ax, cs
    add ax, __picture_paragraph
    mov es, ax
    mov si, __picture_bytes - 1
    mov di, __picture_bytes - 1
    mov cx, __picture_bytes
    std
    rep movsb
    cld

    mov ax, cs
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, __stack_top
    sti
    mov di, __bss_start
    mov cx, __bss_end
    sub cx, di
    xor al, al
    rep stosb

    movzx esp, sp
    xor ebp, ebp
    call dword DosMain                  ; never returns: it ends in INT 21h 4Ch

; INT 1Bh, called by the BIOS keyboard interrupt when Ctrl-Break is pressed:
; only note it; the key wait acts on the flag.
global dosBreakHandler
dosBreakHandler:
    mov byte [cs:dosBreakFlag], 1
    iret

; INT 23h, issued by DOS when it has seen Ctrl-C during console I/O (it has
; already echoed "^C"). DOS calls it on the program's own stack; the
; runtime gives back its interrupts and ends with 255.
global dosCtrlCHandler
dosCtrlCHandler:
    cld
    mov ax, cs
    mov ds, ax
    mov es, ax
    movzx esp, sp
    jmp DosCtrlCExit

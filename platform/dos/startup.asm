; Entry of INTRO.EXE and the two interrupt handlers the DOS runtime takes
; over. The program is one block of memory addressed from one base: CS, DS,
; ES and SS all hold the segment of the image's first paragraph, so the C++
; code's 32-bit near offsets and its 16-bit stack pointer name the same bytes.
;
; Memory above the base, as the linker script lays it out:
;   code, constants, data | zeroed data | stack (SP below 64 KiB) | picture
; The picture (64,000 bytes) is stored in the file straight after the data
; and is moved up to its own paragraphs above the stack here, before the
; zeroed data is cleared over its old place. It lies past the 64 KiB a real-
; mode segment reaches, so the data segment limits are raised to 4 GiB
; ("flat real mode") by a moment in protected mode: that needs a 386 running
; in real mode, not in virtual-8086 mode under a memory manager.

bits 16
cpu 386

extern DosMain, DosCtrlCExit
extern dosBreakFlag
extern __bss_start, __bss_end, __stack_top
extern __picture_load_paragraph, __picture_paragraph, __picture_bytes

section .text.startup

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

    ; Under a memory manager the CPU runs the program in virtual-8086 mode,
    ; where the segment limits cannot be raised: say so and stop.
    smsw ax
    test al, 1
    jnz .virtual8086

    ; Flat real mode: load a 4 GiB data descriptor into DS, ES, FS and GS
    ; in protected mode, come back, and reload the real-mode segments. The
    ; CPU keeps the raised limits in its descriptor caches.
    cli
    xor eax, eax
    mov ax, cs
    shl eax, 4
    add eax, flatGdt
    mov [flatGdtr + 2], eax
    lgdt [flatGdtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp short .protected
.protected:
    mov dx, 8
    mov ds, dx
    mov es, dx
    mov fs, dx
    mov gs, dx
    and al, 0FEh
    mov cr0, eax
    jmp short .real
.real:
    mov ax, cs
    mov ds, ax
    mov es, ax
    xor ax, ax
    mov fs, ax
    mov gs, ax
    sti

    movzx esp, sp
    xor ebp, ebp
    call dword DosMain                  ; never returns: it ends in INT 21h 4Ch

.virtual8086:
    mov ah, 40h
    mov bx, 2
    mov cx, virtual8086MessageLength
    mov dx, virtual8086Message
    int 21h
    mov ax, 4C01h
    int 21h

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

section .rodata
virtual8086Message:
    db "INTRO.EXE needs real mode: start it without a memory manager (EMM386).", 13, 10
virtual8086MessageLength equ $ - virtual8086Message

section .data
align 8
flatGdt:
    dq 0                                ; the null descriptor
    dw 0FFFFh, 0                        ; limit 15-0, base 15-0
    db 0, 92h, 8Fh, 0                   ; base 23-16, present writable data,
                                        ; 4 KiB granularity, limit 19-16, base 31-24
flatGdtr:
    dw 15
    dd 0

; PITMODE2.COM: puts the 8254 timer's channel 0 into mode 2 (rate
; generator) at the BIOS's rate (count 65536), as some BIOSes leave it
; instead of mode 3, so that tests can run a program on such a PC. The
; tick interrupt comes as often as before; only the count's pattern within
; a tick changes.

bits 16
cpu 386
org 100h

    cli
    mov al, 34h                         ; channel 0, low then high byte, mode 2, binary
    out 43h, al
    xor al, al                          ; count 0: 65536
    out 40h, al
    out 40h, al
    sti
    mov ax, 4C00h
    int 21h

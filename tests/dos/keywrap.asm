; KEYWRAP.COM: runs a program and answers its keyboard waits, for tests in
; an emulated PC. It hooks INT 16h; at every blocking key read (AH=00h or
; 10h) it first writes the screen memory and the 768 DAC bytes to files,
; then returns the next keyboard word without waiting. Other keyboard
; services go to the BIOS as before. When the program ends, its exit code
; and termination type (INT 21h AH=4Dh) go to EXIT.TXT.
;
;   KEYWRAP [/H] [/P] PROGRAM.EXE [WORD [+TT]]...
;
; Each WORD is the keyboard word of one key read, four hex digits, scan code
; then character (3920 the space bar, 3B00 F1, 8600 F12). 0000 is Ctrl-Break
; as the BIOS keyboard interrupt delivers it: INT 1Bh first, then a 0000h
; word. Reads past the listed words get the space bar.
;
; +TT after a WORD (two hex digits): TT timer ticks (18.2 a second) after
; that word is returned, Ctrl-Break is pressed wherever the program is:
; the type-ahead buffer is emptied, INT 1Bh is called and a 0000h word is
; stored, as the BIOS keyboard interrupt does.
;
; The plain read (AH=00h) returns what an enhanced keyboard's BIOS returns
; there: words with a scan code above 84h (F11, F12, the Ctrl and Alt
; cursor keys) are passed over for the next one, and a grey key's E0h
; character reads as 00h. /P first clears the BIOS data area's "enhanced
; keyboard" bit (40:96h bit 4), as on a PC with an 84-key keyboard. /H
; holds the screen still for 18 ticks (a second) before the program starts
; and at every key wait before answering it, for tests that time what
; the screen shows.
;
; Files, N the key wait's number from 1:
;   WN.VRM  mode 13h: the 64,000 frame bytes at A000:0000; a text mode:
;           columns x rows x 2 bytes of character and attribute at B800:0000
;   WN.DAC  the DAC's 256 entries of red, green, blue (INT 10h AX=1017h)
;   WE.VRM, WE.DAC  the same once the program has ended
;   EXIT.TXT  "CODE TYPE" in decimal, CR LF

bits 16
cpu 386
org 100h

start:
    mov sp, stackTop
    ; Keep only this program's 64 KiB so the child can be loaded.
    mov ah, 4Ah
    mov bx, 1000h
    int 21h

    ; The command tail holds the program's name: skip blanks, copy to the
    ; first blank or CR.
    mov si, 81h
    mov di, childName
.skip:
    lodsb
    cmp al, ' '
    je .skip
    cmp al, 9
    je .skip
    cmp al, '/'
    jne .copy
    lodsb
    and al, 0DFh
    cmp al, 'H'
    je .hold
    cmp al, 'P'
    jne usage
    push es
    mov ax, 40h
    mov es, ax
    and byte [es:96h], 0EFh             ; no enhanced keyboard
    pop es
    jmp .skip
.hold:
    mov byte [holdTicks], 18
    jmp .skip
.copy:
    cmp al, 13
    je .named
    cmp al, ' '
    je .named
    stosb
    lodsb
    jmp .copy
.named:
    mov byte [di], 0
    cmp di, childName
    je usage

    ; The key words: four hex digits each, blanks between, each perhaps
    ; followed by +TT.
    mov di, keyWords
.nextWord:
    cmp al, 13
    je .wordsDone
    lodsb
    cmp al, ' '
    je .nextWord
    cmp al, 13
    je .wordsDone
    cmp al, '+'
    je .breakLater
    cmp di, keyWords + 2 * maxKeyWords
    je usage
    mov cx, 4
    call hexNumber
    mov [di], dx
    add di, 2
    jmp .separator
.breakLater:
    cmp di, keyWords                    ; it belongs to the word before
    je usage
    lodsb
    mov cx, 2
    call hexNumber
    mov bx, di
    sub bx, keyWords
    mov [breakTicks + bx - 2], dx
.separator:
    cmp al, ' '
    je .nextWord
    cmp al, 13
    jne usage
.wordsDone:
    sub di, keyWords
    mov [keyWordBytes], di

    mov ax, 3516h
    int 21h
    mov [oldInt16], bx
    mov [oldInt16 + 2], es
    mov ax, 2516h
    mov dx, int16Hook
    int 21h
    mov ax, 351Ch
    int 21h
    mov [oldInt1C], bx
    mov [oldInt1C + 2], es
    mov ax, 251Ch
    mov dx, int1CHook
    int 21h

    call hold
    mov [paramBlock + 4], cs
    mov [paramBlock + 8], cs
    mov [paramBlock + 12], cs
    mov [savedSp], sp
    push cs
    pop es
    mov bx, paramBlock
    mov dx, childName
    mov ax, 4B00h
    int 21h
    ; DOS gives back neither the stack nor the data segment after EXEC.
    cli
    mov bx, cs
    mov ss, bx
    mov sp, [cs:savedSp]
    sti
    mov ds, bx
    mov es, bx
    pushf
    push ax

    mov word [breakCountdown], 0
    push ds
    lds dx, [oldInt16]
    mov ax, 2516h
    int 21h
    pop ds
    push ds
    lds dx, [oldInt1C]
    mov ax, 251Ch
    int 21h
    pop ds

    pop ax
    popf
    jc execFailed

    mov ah, 4Dh
    int 21h
    push ax
    mov al, 'E'                         ; the screen as the program left it
    call dumpScreen
    pop ax
    mov di, exitText
    push ax
    xor ah, ah
    call putDecimal
    mov al, ' '
    stosb
    pop ax
    mov al, ah
    xor ah, ah
    call putDecimal
    mov ax, 0A0Dh
    stosw
    mov cx, di
    sub cx, exitText
    mov dx, exitName
    mov si, exitText
    push ds
    call writeFile
    mov ax, 4C00h
    int 21h

execFailed:
    mov dx, execFailedText
    mov cx, execFailedLength
    jmp fail
usage:
    mov dx, usageText
    mov cx, usageLength
fail:
    mov ah, 40h
    mov bx, 2
    int 21h
    mov ax, 4C01h
    int 21h

; CX hex digits, the first in AL, the rest from DS:SI, as DX; AL is then the
; character after them. A character that is no hex digit is a usage error.
hexNumber:
    xor dx, dx
.digit:
    sub al, '0'
    cmp al, 9
    jbe .value
    and al, 0DFh                        ; a-f as A-F
    sub al, 'A' - '0' - 10
    cmp al, 10
    jb usage
    cmp al, 15
    ja usage
.value:
    shl dx, 4
    or dl, al
    lodsb
    loop .digit
    ret

; AX (0-255) in decimal at ES:DI, DI advanced.
putDecimal:
    mov bl, 100
    div bl                              ; AL hundreds, AH rest
    add al, '0'
    stosb
    mov al, ah
    xor ah, ah
    mov bl, 10
    div bl
    add ax, '00'
    stosw
    ret

; Creates the file named at DS:DX (this segment) and writes CX bytes from
; the segment on the stack, offset SI; pops that segment. CF set on failure.
writeFile:
    push cx
    mov ah, 3Ch
    xor cx, cx
    int 21h
    pop cx
    pop bp                              ; return address
    pop es                              ; the data's segment
    push bp
    jc .done
    mov bx, ax
    push ds
    push es
    pop ds
    mov dx, si
    mov ah, 40h
    int 21h
    pop ds
    pushf
    mov ah, 3Eh
    int 21h
    popf
.done:
    ret

; The timer tick's user hook: counts down to a Ctrl-Break asked for by +TT.
int1CHook:
    cmp word [cs:breakCountdown], 0
    je .chain
    dec word [cs:breakCountdown]
    jnz .chain
    push ax
    push cx
    push ds
    mov ax, 40h
    mov ds, ax
    mov ax, [1Ch]                       ; the buffer's head to its tail: empty
    mov [1Ah], ax
    int 1Bh
    mov ah, 05h                         ; store the 0000h word
    xor cx, cx
    int 16h
    pop ds
    pop cx
    pop ax
.chain:
    jmp far [cs:oldInt1C]

; With /H, lets [holdTicks] timer ticks pass, interrupts on, so the screen
; stands still a second; nothing otherwise.
hold:
    push ax
    push cx
    push es
    mov ax, 40h
    mov es, ax
    mov cx, [es:6Ch]
.wait:
    sti
    mov ax, [es:6Ch]
    sub ax, cx
    cmp al, [cs:holdTicks]
    jb .wait
    pop es
    pop cx
    pop ax
    ret

; Writes WC.VRM and WC.DAC, C the character in AL: the screen memory as
; the mode shows it and the DAC's 768 bytes. DS and ES hold this segment.
dumpScreen:
    mov [vramName + 1], al
    mov [dacName + 1], al

    mov ah, 0Fh
    int 10h
    and al, 7Fh
    cmp al, 13h
    jne .textMode
    mov cx, 64000
    mov bx, 0A000h
    jmp .dumpFrame
.textMode:
    push es
    mov ax, 40h
    mov es, ax
    mov al, [es:84h]                    ; rows on screen minus one
    inc al
    mul byte [es:4Ah]                   ; columns
    pop es
    shl ax, 1
    mov cx, ax
    mov bx, 0B800h
.dumpFrame:
    mov dx, vramName
    xor si, si
    push bx
    call writeFile

    push cs
    pop es
    mov ax, 1017h
    xor bx, bx
    mov cx, 256
    mov dx, dacBuffer
    int 10h
    mov dx, dacName
    mov si, dacBuffer
    mov cx, 768
    push ds
    call writeFile
    ret

int16Hook:
    cmp ah, 00h
    je .keyWait
    cmp ah, 10h
    je .keyWait
    jmp far [cs:oldInt16]
.keyWait:
    mov [cs:readFunction], ah
    sti
    pushad
    push ds
    push es
    push cs
    pop ds
    push cs
    pop es
    cld
    inc byte [waitNumber]
    mov al, [waitNumber]
    add al, '0'
    call dumpScreen
    call hold

    mov bx, [nextWord]
.pick:
    mov ax, 3920h                       ; the space bar past the list
    cmp bx, [keyWordBytes]
    jae .answer
    mov ax, [keyWords + bx]
    mov cx, [breakTicks + bx]
    add bx, 2
    mov [nextWord], bx
    cmp byte [readFunction], 00h
    jne .picked
    cmp ah, 84h                         ; the plain read passes these over
    ja .pick
    cmp al, 0E0h
    jne .picked
    test ah, ah
    jz .picked
    xor al, al                          ; a grey key, as the plain read gives it
.picked:
    test cx, cx
    jz .noBreakLater
    mov [breakCountdown], cx
.noBreakLater:
    test ax, ax
    jnz .answer
    int 1Bh                             ; Ctrl-Break, as the BIOS reports it
    xor ax, ax
.answer:
    mov [answer], ax
    pop es
    pop ds
    popad
    mov ax, [cs:answer]
    iret

section .data
usageText db "usage: KEYWRAP [/H] [/P] PROGRAM.EXE [WORD [+TT]]...", 13, 10
usageLength equ $ - usageText
execFailedText db "KEYWRAP: the program could not be started", 13, 10
execFailedLength equ $ - execFailedText
vramName db "W0.VRM", 0
dacName db "W0.DAC", 0
exitName db "EXIT.TXT", 0
waitNumber db 0
holdTicks db 0
childTail db 0, 13
paramBlock:
    dw 0                                ; the child gets a copy of our environment
    dw childTail, 0
    dw 5Ch, 0
    dw 6Ch, 0

maxKeyWords equ 8
keyWordBytes dw 0
nextWord dw 0
breakCountdown dw 0
breakTicks times maxKeyWords dw 0      ; +TT of each word, 0 for none

section .bss
keyWords resw maxKeyWords
answer resw 1
readFunction resb 1
oldInt16 resd 1
oldInt1C resd 1
savedSp resw 1
childName resb 128
exitText resb 16
dacBuffer resb 768
stack resb 1024
stackTop:

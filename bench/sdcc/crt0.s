; The start-up code of the SDCC builds of the benchmark programs: a CP/M
; program at 0100H. A jump there (the only absolute part, as SDCC links
; the program's own module first) leads to the start, which takes the
; stack below the BDOS (the word at 0006H), clears the uninitialised
; storage, copies the initialised storage into place, runs the program
; (cpm_start in cpm.c) and returns to CP/M with BDOS function 0. The code
; is linked from 0103H (--code-loc 0x0103).
        .module crt0
        .globl  _cpm_start

; The order of the areas in memory: the code, then the storage.
        .area   _CODE
        .area   _HOME
        .area   _INITIALIZER
        .area   _GSINIT
        .area   _GSFINAL
        .area   _DATA
        .area   _INITIALIZED
        .area   _BSEG
        .area   _BSS
        .area   _HEAP

        .area   _HEADER (ABS)
        .org    0x0100
        jp      start

        .area   _CODE
start:
        ld      sp, (6)
        call    gsinit
        call    _cpm_start
        ld      c, #0
        jp      5

        .area   _GSINIT
gsinit::
        ld      bc, #l__DATA
        ld      a, b
        or      a, c
        jr      z, cleared
        ld      hl, #s__DATA
        ld      (hl), #0
        dec     bc
        ld      a, b
        or      a, c
        jr      z, cleared
        ld      e, l
        ld      d, h
        inc     de
        ldir
cleared:
        ld      bc, #l__INITIALIZER
        ld      a, b
        or      a, c
        jr      z, copied
        ld      de, #s__INITIALIZED
        ld      hl, #s__INITIALIZER
        ldir
copied:
        .area   _GSFINAL
        ret

/* The CP/M side of the SDCC builds: putchar through BDOS function 2 (a
   line feed written as carriage return and line feed, as the programs'
   own run-time library does), and the program's end: main's result given
   to BDOS function 108 as the return code. The BDOS keeps no register, so
   the calls save IX, SDCC's frame pointer. Arguments and results pass
   through globals, so that nothing depends on SDCC's calling convention. */
int main(void);

static unsigned char cpm_function;
static unsigned int cpm_argument;

static void cpm_bdos(void) __naked
{
    __asm
        push    ix
        push    iy
        ld      a, (_cpm_function)
        ld      c, a
        ld      de, (_cpm_argument)
        call    5
        pop     iy
        pop     ix
        ret
    __endasm;
}

static void put_byte(unsigned char c)
{
    cpm_function = 2;
    cpm_argument = c;
    cpm_bdos();
}

int putchar(int c)
{
    if ((c & 255) == 10)
        put_byte(13);
    put_byte(c);
    return c & 255;
}

void cpm_start(void)
{
    cpm_argument = main();
    cpm_function = 108;
    cpm_bdos();
}

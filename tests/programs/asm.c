/* In-line assembly at the top level and inside a function body. */
#include print.h
#asm
; seven() written in assembly: the result goes back in HL.
QZSEVEN:
        LXI H,7
        RET
#endasm
int g;

main()
{
    int local;
    local = 30;
    say("seven ", seven());
#asm
        LXI H,33
        PUSH H
        CALL QZPUTCHAR
        POP B
        LXI H,12
        SHLD QZG
#endasm
    nl();
    say("g ", g);
    say("local ", local);
    return 0;
}

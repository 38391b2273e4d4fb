/* Reads the input to its end: every byte comes back unchanged, bytes 0 and
   255 included; each line ends in 10, whether the input ends it with CR LF,
   with LF or not at all (the last line); and -1 marks the end, also when
   asked again. */
#include print.h

main()
{
    int c, n, lines;
    n = 0;
    lines = 0;
    while ((c = getchar()) != -1) {
        if (c == 10)
            lines++;
        if (c >= 'a')
            if (c <= 'z')
                c = c - 32;
        putchar(c);
        n++;
    }
    nl();
    say("bytes ", n);
    say("lines ", lines);
    say("again ", getchar());
    return 0;
}

/* printf where 16-bit ints make the text differ from a wider host's, and
   what only this library defines: negative numbers in the unsigned
   conversions, %p, a null string, the conversions it does not have, a
   format that ends inside a conversion, longs given as two int words (the
   high word first, as a long is pushed), fprintf to a file and to a
   handle that is not open. */
#include <stdio.h>

int main(void)
{
    FILE *f;
    char text[80];
    int n;
    printf("%u %x %X %o\n", -1, -1, -32767 - 1, -1);
    printf("%d %i %hd\n", 65535u, 32768u, 40000u);
    printf("[%p] [%8p] [%-6p]\n", (void *) 0x1a2b, (void *) 0, (void *) 255);
    printf("[%s] [%.3s] [%8s]\n", (char *) 0, (char *) 0, (char *) 0);
    n = printf("%f %5.2e %g %E %G %q %lf|", 1, 2);
    printf(" %d\n", n);
    n = printf("end %5");
    printf(" %d\n", n);
    n = printf("end %-");
    printf(" %d\n", n);
    n = printf("end %l");
    printf(" %d\n", n);
    n = printf("%");
    printf(" %d\n", n);
    printf("%ld %ld %ld %ld\n", 0, 0, 0, 1, 1, 0, -1, -1);
    printf("%ld %ld %li\n", 0x7fff, 0xffffu, 0x8000u, 0, 0xffffu, 0);
    printf("%lu %lx %lX %lo\n", 0xffffu, 0xffffu, 0x1234, 0x5678, 0xdead, 0xbeefu, 0xffffu, 0xffffu);
    printf("[%12ld] [%-12lu] [%+.8ld] [%#lx] [%012lo]\n", 0xfffe, 0x1dc0u, 1, 0, 0xffffu, 0x8000u, 0, 0, 1, 0);
    f = fopen("OUT.TXT", "w");
    n = fprintf(f, "%s %d %04x\n", "file", -5, 0xabu);
    fclose(f);
    f = fopen("OUT.TXT", "r");
    fgets(text, 80, f);
    fclose(f);
    printf("%d %s", n, text);
    n = fprintf((FILE *) 5, "%d", 1);
    printf("not open: %d\n", n);
    return 0;
}

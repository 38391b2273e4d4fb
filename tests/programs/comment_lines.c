/* A comment alone on the first line, before a char declaration. */
char c;
/* and alone on a line between two declarations */

int n;

main()
{
    /* in a function, before a local char */
    char d;
    c = 'a';
    /* before a statement */
    d = c + 1;
    n = 2;
    putchar(c);
    putchar(d);
    putchar(10);
    return n;
}
/* and on the last line */

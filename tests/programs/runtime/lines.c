/* Shows what getchar gives: each byte as it is, a line end (10) as "|" and a
   new line, a Ctrl-Z (26) as "^Z", and the end of the input as "<end>",
   once for the -1 that ends the loop and once for each of two more calls.
   The status is the number of bytes read before the end. */
text(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
}

main()
{
    int c, n;
    n = 0;
    while ((c = getchar()) != -1) {
        if (c == 10) {
            putchar('|');
            putchar(10);
        } else if (c == 26)
            text("^Z");
        else
            putchar(c);
        n++;
    }
    text("<end>");
    if (getchar() == -1)
        text("<end>");
    if (getchar() == -1)
        text("<end>");
    putchar(10);
    return n;
}

char buf[8];

/* gets: the lines of gets.in, read into 8 bytes (7 characters at most),
   each written between brackets; one line is read with size 1, one with
   size 0, and the last one ends at the end of the input. */
main()
{
    int n;
    n = 0;
    while (1) {
        n++;
        if (n == 7) {
            ok(gets(buf, 1), buf);
            ok(buf[0], 0);
            continue;
        }
        if (n == 8)
            ok(gets(buf, 0), 0);
        if (gets(buf, 8) == 0)
            break;
        putchar('[');
        putstr(buf);
        putchar(']');
        putchar(10);
    }
    ok(gets(buf, 8), 0);
    return done();
}

/* hexdump.c: writes a file in hexadecimal, 16 bytes a line: the offset,
   the bytes, and the bytes as text (a dot for those that do not print).
   The last line is the file's size. Every record is shown whole, as the
   file is read in binary.
       A>HEXDUMP HELLO.COM
       0000 2A 06 00 F9 CD ...                               *....
   Offsets go up to FFFF. */
main(argc, argv)
int argc, *argv;
{
    char line[16];
    int f, c, n, offset;
    if (argc != 2) {
        puts("usage: hexdump FILE");
        return 2;
    }
    f = fopen(argv[1], "rb");
    if (f == 0) {
        putstr("hexdump: cannot open ");
        puts(argv[1]);
        return 1;
    }
    offset = 0;
    n = 0;
    while ((c = getc(f)) != -1) {
        line[n++] = c;
        if (n == 16) {
            show(line, offset, n);
            offset = offset + n;
            n = 0;
        }
    }
    if (n) {
        show(line, offset, n);
        offset = offset + n;
    }
    puthex(offset);
    putchar(10);
    fclose(f);
    return 0;
}

/* one line: the offset and the n bytes of line */
show(line, offset, n)
char *line;
int offset, n;
{
    int i, c;
    puthex(offset);
    i = 0;
    while (i < 16) {
        putchar(' ');
        if (i < n) {
            c = line[i] & 255;
            putchar(hexdigit(c >> 4));
            putchar(hexdigit(c & 15));
        } else {
            putchar(' ');
            putchar(' ');
        }
        i++;
    }
    putchar(' ');
    putchar(' ');
    i = 0;
    while (i < n) {
        c = line[i] & 255;
        if (c < ' ')
            c = '.';
        if (c > 126)
            c = '.';
        putchar(c);
        i++;
    }
    putchar(10);
}

hexdigit(d)
int d;
{
    if (d < 10)
        return '0' + d;
    return 'A' - 10 + d;
}

/* Globals without an initialiser, each read before anything writes it:
   all zero at start-up however the loader left the memory. Then each is
   written and read back. The status is the number of bytes that were not
   zero. */
int n;
char c;
int *p;
char buf[2000];
int words[500];

main()
{
    int i, bad;
    bad = 0;
    if (n != 0) bad++;
    if (c != 0) bad++;
    if (p != 0) bad++;
    i = 0;
    while (i < 2000) {
        if (buf[i] != 0) bad++;
        i++;
    }
    i = 0;
    while (i < 500) {
        if (words[i] != 0) bad++;
        i++;
    }
    if (bad == 0) puts("all zero");
    n = -1;
    c = 'x';
    p = &n;
    buf[1999] = 'y';
    words[499] = 12345;
    putdec(*p);
    putchar(' ');
    putchar(c);
    putchar(buf[1999]);
    putchar(' ');
    putdec(words[499]);
    putchar(10);
    return bad;
}

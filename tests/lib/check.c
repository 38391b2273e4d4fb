/* Cases of a table: each call compares what a library call gave with what
   it should give, writes a line for every case that differs, and counts.
   Cases are numbered from 1 in the order they run. done() writes the count
   and gives the program's status: 0 when every case held, 1 when not.
   Only putchar is used here, so that the checks do not rest on the
   functions they check. */
int ncases, nfailed;

/* the number n in decimal, -32768 written as such */
wnum(n)
int n;
{
    if (n < 0) {
        putchar('-');
        if (n / 10)
            wnum(-(n / 10));
        putchar('0' - n % 10);
        return;
    }
    if (n / 10)
        wnum(n / 10);
    putchar('0' + n % 10);
}

wtext(s)
char *s;
{
    while (*s)
        putchar(*s++);
}

/* the string s between double quotes */
wquoted(s)
char *s;
{
    putchar('"');
    wtext(s);
    putchar('"');
}

fail()
{
    nfailed++;
    wtext("case ");
    wnum(ncases);
    wtext(": ");
}

/* the number got should be want */
ok(got, want)
int got, want;
{
    ncases++;
    if (got == want)
        return;
    fail();
    wnum(got);
    wtext(", expected ");
    wnum(want);
    putchar(10);
}

/* the string got should be want */
oks(got, want)
char *got, *want;
{
    char *g, *w;
    ncases++;
    if (got == 0) {
        fail();
        wtext("0, expected ");
        wquoted(want);
        putchar(10);
        return;
    }
    g = got;
    w = want;
    while (*g == *w) {
        if (*g == 0)
            return;
        g++;
        w++;
    }
    fail();
    wquoted(got);
    wtext(", expected ");
    wquoted(want);
    putchar(10);
}

/* the sign of n: -1, 0 or 1 */
sign(n)
int n;
{
    if (n < 0)
        return -1;
    if (n > 0)
        return 1;
    return 0;
}

done()
{
    wtext("cases ");
    wnum(ncases);
    wtext(", failed ");
    wnum(nfailed);
    putchar(10);
    if (nfailed)
        return 1;
    return 0;
}

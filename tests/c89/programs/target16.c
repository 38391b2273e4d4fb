/* What 16-bit ints and 8-bit signed chars give on the 8080, where the
   host's wider ints differ: sizes, unsigned arithmetic at its limits,
   conversions that cut, shifts and division at the edges. */
void show(const char *name, int value);
void print_uns(unsigned u);
void print_str(const char *s);

unsigned umax = 65535u;

void showu(const char *name, unsigned value)
{
    print_str(name);
    print_str("=");
    print_uns(value);
    print_str("\n");
}

int main(void)
{
    unsigned u = 65535u;
    int i = 32767;
    char c = 127;
    show("sizeof-int", sizeof(int));
    show("sizeof-ptr", sizeof(char *));
    show("sizeof-unsigned", sizeof u);
    showu("umax+1", umax + 1);
    showu("u*u", u * u);
    showu("u/3", u / 3u);
    showu("u%10", u % 10u);
    showu("u>>15", u >> 15);
    showu("u>>16", u >> 16);
    showu("-1u", (unsigned) -1);
    show("int-wrap", i + 1);
    show("int-min/-1", (-32767 - 1) / -1);
    show("char-wrap", (char) (c + 1));
    c++;
    show("char++", c);
    show("uchar-compare", (unsigned) -1 > 0);
    show("neg>>1", -1 >> 1);
    show("big-shift", 1 << 16);
    show("div0", i / 0);
    show("mod0", i % 0);
    show("hex-unsigned", 0xffff > 0);
    show("decimal-big", 40000 > 30000);
    return 0;
}

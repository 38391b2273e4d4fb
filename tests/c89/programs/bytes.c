/* Chars read through a pointer (the one kept in a register, and others)
   against constants at the edges of their types and beyond them, as
   conditions; chars copied and words cut to chars where the value is not
   read; steps whose value is not read, where the low byte wraps. Results
   are printed as 16-bit words, so that the host's build prints the same. */
int putchar(int c);
void print_int(int n);
void print_uns(unsigned u);

void si(int v) { print_int((short) v); putchar(' '); }
void su(unsigned v) { print_uns((unsigned short) v); putchar(' '); }
/* The conditions' truths as the bits of r (a global, so that the pointer
   is the local kept in a register where it can be). */
unsigned r;
#define t(e) r += r; if (e) r++

#define CHAR_OPS(c, K) \
    t(c == K); t(c != K); t(c < K); t(c <= K); t(c > K); t(c >= K); t(K < c); t(K >= c)
signed char scs[] = { 0, 1, -1, 127, -128, 126, -127, 100 };
unsigned char ucs[] = { 0, 1, 255, 128, 127, 254, 100, 2 };
char text[] = "ab";

void signed_at(signed char *p)
{
    t(*p);
    CHAR_OPS(*p, 0);
    su(r);
    CHAR_OPS(*p, 1);
    su(r);
    CHAR_OPS(*p, -1);
    su(r);
    CHAR_OPS(*p, 127);
    su(r);
    CHAR_OPS(*p, -128);
    su(r);
    CHAR_OPS(*p, 126);
    su(r);
    CHAR_OPS(*p, -127);
    su(r);
    CHAR_OPS(*p, 128);
    su(r);
    CHAR_OPS(*p, -129);
    su(r);
    CHAR_OPS(*p, 255);
    su(r);
    CHAR_OPS(*p, 256);
    su(r);
    CHAR_OPS(*p, 10u);
    su(r);
    CHAR_OPS(*p, 32768u);
    su(r);
}

void signed_in(int i)
{
    t(scs[i]);
    CHAR_OPS(scs[i], 0);
    su(r);
    CHAR_OPS(scs[i], 1);
    su(r);
    CHAR_OPS(scs[i], -1);
    su(r);
    CHAR_OPS(scs[i], 127);
    su(r);
    CHAR_OPS(scs[i], -128);
    su(r);
    CHAR_OPS(scs[i], 126);
    su(r);
    CHAR_OPS(scs[i], -127);
    su(r);
    CHAR_OPS(scs[i], 128);
    su(r);
    CHAR_OPS(scs[i], -129);
    su(r);
    CHAR_OPS(scs[i], 255);
    su(r);
    CHAR_OPS(scs[i], 256);
    su(r);
    CHAR_OPS(scs[i], 10u);
    su(r);
    CHAR_OPS(scs[i], 32768u);
    su(r);
}

void unsigned_at(unsigned char *p)
{
    t(*p);
    CHAR_OPS(*p, 0);
    su(r);
    CHAR_OPS(*p, 1);
    su(r);
    CHAR_OPS(*p, 255);
    su(r);
    CHAR_OPS(*p, 254);
    su(r);
    CHAR_OPS(*p, 128);
    su(r);
    CHAR_OPS(*p, 127);
    su(r);
    CHAR_OPS(*p, -1);
    su(r);
    CHAR_OPS(*p, 256);
    su(r);
    CHAR_OPS(*p, 200u);
    su(r);
    CHAR_OPS(*p, 0u);
    su(r);
}

void unsigned_in(int i)
{
    t(ucs[i]);
    CHAR_OPS(ucs[i], 0);
    su(r);
    CHAR_OPS(ucs[i], 1);
    su(r);
    CHAR_OPS(ucs[i], 255);
    su(r);
    CHAR_OPS(ucs[i], 254);
    su(r);
    CHAR_OPS(ucs[i], 128);
    su(r);
    CHAR_OPS(ucs[i], 127);
    su(r);
    CHAR_OPS(ucs[i], -1);
    su(r);
    CHAR_OPS(ucs[i], 256);
    su(r);
    CHAR_OPS(ucs[i], 200u);
    su(r);
    CHAR_OPS(ucs[i], 0u);
    su(r);
}

void chars_equal(char *a, char *b)
{
    t(*a == *b);
    t(*a != *b);
    t(*b == *a);
    t(*a == text[1]);
    su(r);
}

void unread(char *from, int w)
{
    char to[3];
    char *p = to;
    int low = 255, high = 256, zero = 0, ones = -1, top = 32767;
    int n = 0;
    to[0] = to[1] = to[2] = 5;
    while (*from) {
        *p = *from;
        p++;
        from++;
        n++;
    }
    *p = 0;
    to[0] = w + 300;
    *p = w;
    low++; high--; zero--; ones++; top++; w++; w--; w--;
    si(to[0]); si(to[1]); si(to[2]); si(n);
    si(low); si(high); si(zero); si(ones); si(top); si(w);
    to[1]++; to[1]--; to[1]--;
    si(to[1]);
    putchar('\n');
}

/* A word kept in a register divided and shifted where it is. */
int sd2(int x) { x = x / 2; return x; }
int sd4(int x) { x /= 4; return x; }
int ss1(int x) { x = x >> 1; return x; }
int ss3(int x) { x >>= 3; return x; }
int sdv(int x) { int y; y = (x = x / 2); return x + (y ^ x) + x; }
unsigned ud8(unsigned x) { x = x / 8; return x; }
unsigned ud16(unsigned x) { x /= 16; return x; }
unsigned us4(unsigned x) { x = x >> 4; return x; }
unsigned udv(unsigned x) { unsigned y; y = (x >>= 1); return x + (y ^ x) + x; }
int words[] = { 0, 1, -1, 2, -2, 3, -3, 7, -7, 32767, -32768, -32767, 255, 256, -256 };

void in_place(void)
{
    int i;
    for (i = 0; i < 15; i++) {
        int x = words[i];
        unsigned u = (unsigned short) x;
        si(sd2(x)); si(sd4(x)); si(ss1(x)); si(ss3(x)); si(sdv(x));
        su(ud8(u)); su(ud16(u)); su(us4(u)); su(udv(u));
    }
    putchar('\n');
}

/* Constants stored through addresses, their values read and not. */
void constant_stores(int i)
{
    int ws[3];
    unsigned char ub[2];
    signed char sb[2];
    int *wp = ws + i;
    ws[0] = -1;
    ws[1] = 256;
    ws[2] = 32767;
    si(ws[0]); si(ws[1]); si(ws[2]);
    si(*wp = -32768); si(wp[0]);
    *wp = 255;
    si(ws[i]);
    si(ub[i & 1] = 200); si(sb[i & 1] = 200); si(ub[i & 1] = -1); si(sb[i & 1] = 127);
    ub[1 - (i & 1)] = 128;
    sb[1 - (i & 1)] = 128;
    si(ub[0] + ub[1]); si(sb[0] + sb[1]);
}

int main(void)
{
    int i;
    in_place();
    for (i = 0; i < 3; i++)
        constant_stores(i);
    putchar('\n');
    for (i = 0; i < 8; i++) {
        signed_at(scs + i);
        signed_in(i);
        unsigned_at(ucs + i);
        unsigned_in(i);
        chars_equal(text, text + (i & 1));
        chars_equal((char *) scs + i, (char *) ucs + i);
    }
    putchar('\n');
    unread("x", 0);
    unread("yz", 255);
    unread("", -1);
    unread("a", 256);
    return 0;
}

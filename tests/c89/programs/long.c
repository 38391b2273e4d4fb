/* long and unsigned long, 32 bits on the 8080 with 16-bit ints: every
   operator at the types' limits, the conversions between them and the
   16-bit types, constants of every form and suffix (folded as the
   compiler folds them, and the same values computed at run time), and
   longs as objects of every kind, arguments and results. Signed results
   that overflow wrap, as two's complement makes them here. The host's
   long is wider and its int is 32 bits (an unsigned int there does not
   become a long), so the expected output is stated in long.out. */
#include <limits.h>

void print_str(const char *s);
int putchar(int c);

/* The recursion prints the higher digits before the last one. Zero takes no recursion and still
   prints its one digit. */
void print_ulong(unsigned long u)
{
    if (u >= 10)
        print_ulong(u / 10);
    putchar('0' + (int) (u % 10));
}

void print_long(long n)
{
    if (n < 0) {
        putchar('-');
        /* Negated as unsigned, so that LONG_MIN, whose positive counterpart does not fit a long,
           still gives its magnitude: 0x80000000 stays 0x80000000 and prints as 2147483648. */
        print_ulong(0UL - (unsigned long) n);
    } else {
        print_ulong((unsigned long) n);
    }
}

/* Prints exactly eight digits, the highest first, with leading zeros. The cast binds tighter than
   the &, so narrowing to int comes first; it keeps the low four bits that the mask selects. */
void print_hex(unsigned long u)
{
    int k;
    for (k = 28; k >= 0; k -= 4)
        putchar("0123456789abcdef"[(int) (u >> k) & 15]);
}

void showl(const char *name, long v)
{
    print_str(name);
    putchar('=');
    print_long(v);
    putchar('\n');
}

void showu(const char *name, unsigned long v)
{
    print_str(name);
    putchar('=');
    print_ulong(v);
    putchar('\n');
}

/* The bit patterns of the table: each read as a long and as an unsigned
   long. */
unsigned long patterns[] = {0, 1, 0xFFFFFFFFUL, 32767, 0xFFFF8000UL, 65535, 65536, 2147483647, 0x80000000UL, 0xFFFF0000UL};
#define PATTERNS 10
/* Shift counts at both ends of the range and on each side of the 16-bit word boundary. */
int counts[] = {0, 1, 15, 16, 31};

void table(void)
{
    int i, j, k;
    for (i = 0; i < PATTERNS; i++) {
        long a = (long) patterns[i];
        unsigned long ua = patterns[i];
        print_hex(ua);
        print_str(": -");
        print_hex((unsigned long) -a);
        print_str(" ~");
        print_hex((unsigned long) ~a);
        print_str(" !");
        putchar('0' + !a);
        print_str(" >>");
        for (k = 0; k < 5; k++) {
            putchar(' ');
            /* The signed shift is printed beside the unsigned one to show what fills the top: for
               0x80000000 and a count of 31, copies of the sign give ffffffff and zeros give
               00000001. */
            print_hex((unsigned long) (a >> counts[k]));
            putchar('/');
            print_hex(ua >> counts[k]);
        }
        print_str(" <<");
        for (k = 0; k < 5; k++) {
            putchar(' ');
            print_hex(ua << counts[k]);
        }
        putchar('\n');
        for (j = 0; j < PATTERNS; j++) {
            long b = (long) patterns[j];
            unsigned long ub = patterns[j];
            print_str("  ");
            print_hex(ub);
            putchar(' ');
            print_hex((unsigned long) (a + b));
            putchar(' ');
            print_hex((unsigned long) (a - b));
            putchar(' ');
            /* One product serves both types, since the low 32 bits are the same whether the
               operands are read as signed or unsigned. */
            print_hex(ua * ub);
            putchar(' ');
            print_hex(ua & ub);
            putchar(' ');
            print_hex(ua | ub);
            putchar(' ');
            print_hex(ua ^ ub);
            /* Division by zero and LONG_MIN / -1 are undefined in C. */
            if (b != 0 && !(a == LONG_MIN && b == -1)) {
                putchar(' ');
                print_long(a / b);
                putchar(' ');
                print_long(a % b);
            }
            if (ub != 0) {
                putchar(' ');
                print_ulong(ua / ub);
                putchar(' ');
                print_ulong(ua % ub);
            }
            /* Truth values as digits, in the order == != < <= > >= for the signed reading, then <
               <= > >= for the unsigned one. For the patterns 0xFFFFFFFF and 1 this gives s011100
               u0011, as -1 is below 1 but 4294967295 is above it. */
            print_str(" s");
            putchar('0' + (a == b));
            putchar('0' + (a != b));
            putchar('0' + (a < b));
            putchar('0' + (a <= b));
            putchar('0' + (a > b));
            putchar('0' + (a >= b));
            print_str(" u");
            putchar('0' + (ua < ub));
            putchar('0' + (ua <= ub));
            putchar('0' + (ua > ub));
            putchar('0' + (ua >= ub));
            putchar('\n');
        }
    }
}

/* Objects of every kind. */
long g_long = -100000L;
unsigned long g_ulong = 4000000000UL;
long g_array[4] = {1, -1, 65536, LONG_MIN};
long g_zero;
static long s_long = 0x12345678;
struct with_long {
    char c;
    long l;
    unsigned long u;
} g_struct = {'x', -2, 3};
long *g_pointer = &g_array[2];
char g_after = 'z';

/* An int argument is widened by the prototype before the addition, so twice(-30000) gives -60000,
   which an int of 16 bits could not hold. */
long twice(long x) { return x + x; }
/* Must divide as unsigned: ULONG_MAX gives 2147483647, while the same bits read as -1 would give
   0. */
unsigned long unsigned_half(unsigned long x) { return x / 2; }
long sum3(int a, long b, int c) { return a + b + c; }
/* An old-style definition gives callers no prototype to convert arguments by, so a call must pass
   a real long first and an int second; hence the L in the call with 100000L. */
long unprototyped(a, b) long a; int b; { return a * b; }
int cut(long x) { return (int) x; }
long from_int(int i) { return i; }
long from_unsigned(unsigned u) { return u; }
/* A frame too big to leave by POP B: the result is kept across the move. */
long big_frame(long x)
{
    long a[4];
    a[3] = x;
    return a[3] + 1;
}

long classify(long v)
{
    /* The labels differ in ways that only a comparison of all 32 bits can see: 0, 65536 and
       LONG_MIN share a low word of 0, and -1 and 0x7FFFFFFF share a low word of 0xFFFF. The value
       65535 has that low word too and must reach the default. */
    switch (v) {
    case 0: return 10;
    case -1: return 11;
    case 65536L: return 12;
    case LONG_MIN: return 13;
    case 0x7FFFFFFF: return 14;
    default: return 15;
    }
}

void constants(void)
{
    /* The type of each constant by its value and suffix, seen in sizeof
       and in signedness (x < 0 or x - x - 1 > 0). */
    showl("sizeof(32767)", sizeof 32767);
    /* Too large for an int, so a decimal constant becomes a long of 4 bytes. The hexadecimal
       0xFFFF below may also become an unsigned int and takes 2, while decimal 65535 may not and
       takes 4. */
    showl("sizeof(32768)", sizeof 32768);
    showl("sizeof(0x7FFF)", sizeof 0x7FFF);
    showl("sizeof(0xFFFF)", sizeof 0xFFFF);
    showl("sizeof(0x10000)", sizeof 0x10000);
    showl("sizeof(65535)", sizeof 65535);
    showl("sizeof(65535u)", sizeof 65535u);
    showl("sizeof(65536u)", sizeof 65536u);
    showl("sizeof(1L)", sizeof 1L);
    showl("sizeof(1ul)", sizeof 1ul);
    showl("sizeof(long)", sizeof(long));
    showl("sizeof(unsigned long)", sizeof(unsigned long));
    showl("sizeof(long int)", sizeof(long int));
    showl("sizeof(signed long)", sizeof(signed long));
    /* One byte for c and four for each long, 9 in all without padding. */
    showl("sizeof(g_struct)", sizeof g_struct);
    showl("-32768<0", -32768 < 0);
    showl("-32768", -32768);
    showl("32768", 32768);
    showl("0xFFFF-0xFFFF-1>0", 0xFFFF - 0xFFFF - 1 > 0);
    showl("65535-65535-1>0", 65535 - 65535 - 1 > 0);
    showl("0x7FFFFFFF", 0x7FFFFFFF);
    showl("0x80000000-0x80000000-1>0", 0x80000000 - 0x80000000 - 1 > 0);
    showl("2147483647-2147483647-1>0", 2147483647 - 2147483647 - 1 > 0);
    showl("2147483647L+1<0", 2147483647L + 1 < 0);
    showu("4294967295UL", 4294967295UL);
    showu("0xFFFFFFFFul+1", 0xFFFFFFFFul + 1);
    showu("037777777777", 037777777777);
    showl("0100000L", 0100000L);
    showl("-2147483647L-1", -2147483647L - 1);
    /* The minus is not part of the constant. 2147483648 does not fit a long, so it is an unsigned
       long, and negating it modulo 2 to the 32nd gives the same value again. */
    showu("-2147483648", -2147483648);
    showl("LONG_MIN", LONG_MIN);
    showl("LONG_MAX", LONG_MAX);
    showu("ULONG_MAX", ULONG_MAX);
    showl("INT_MIN", INT_MIN);
    showl("UINT_MAX", UINT_MAX);
    showl("CHAR_MIN", CHAR_MIN);
    showl("SCHAR_MAX", SCHAR_MAX);
    showl("UCHAR_MAX", UCHAR_MAX);
    showl("SHRT_MAX", SHRT_MAX);
    showl("CHAR_BIT", CHAR_BIT);
    /* Folded in 32 bits. */
    showl("65536*65536", 65536L * 65536L);
    showl("100000*3", 100000 * 3);
    /* Whichever way a quotient is rounded, the quotient times the divisor plus the remainder must
       give the dividend back, so this line and the next have to agree. */
    showl("-7L/2", -7L / 2);
    showl("-7L%2", -7L % 2);
    showl("7L/-2", 7L / -2);
    showl("7L%-2", 7L % -2);
    showu("0xFFFFFFFF/3", 0xFFFFFFFF / 3);
    showl("1L<<31", 1L << 31);
    showl("LONG_MIN>>31", LONG_MIN >> 31);
    showu("0x80000000>>31", 0x80000000 >> 31);
    /* A long holds every 16-bit unsigned value, so the unsigned operand becomes a long and -1
       stays negative: true. Against 1UL two lines down, -1 becomes 4294967295 and the comparison
       is false. */
    showl("-1L<0u", -1L < 0u);
    showl("-1L<65535u", -1L < 65535u);
    showl("-1<1UL", -1 < 1UL);
    showl("(long)65535u", (long) 65535u);
    showl("(long)-1", (long) -1);
    showl("(int)65537L", (int) 65537L);
    showl("(unsigned)-1L", (unsigned) -1L);
    showl("(char)0x1FFL", (char) 0x1FFL);
    showl("(unsigned char)-1L", (unsigned char) -1L);
    showl("~0L", ~0L);
    showu("~0UL", ~0UL);
    showl("!65536L", !65536L);
    showl("65536L&&1", 65536L && 1);
    showl("0L||0x10000", 0L || 0x10000);
    showl("1?65536L:0", 1 ? 65536L : 0);
    /* The inner parentheses make this a comma operator and not a third argument. */
    showl("(0,65536L)", (0, 65536L));
}

/* The same kinds of expressions at run time, from variables. */
void conversions(void)
{
    /* Written as a subtraction because 32768 alone would already be a long. */
    int i = -1, imax = 32767, imin = -32767 - 1;
    unsigned u = 65535u;
    char c = -128;
    unsigned char uc = 255;
    short sh = -2;
    long l = -1, big = 65536L, lmax = LONG_MAX, lmin = LONG_MIN;
    unsigned long ul = 1, umax = ULONG_MAX;
    long r;
    unsigned long ur;
    int k;
    showl("i+big", i + big);
    showl("u+l", u + l);
    showl("u<l", u < l);
    showl("l<u", l < u);
    showl("i<ul", i < ul);
    showu("i+ul", i + ul);
    showu("u*ul", u * ul);
    showl("imax+1L", imax + 1L);
    showl("imin-1L", imin - 1L);
    /* The product is made in 16 bits before the long is added: 0x3FFF0001 keeps only its low word,
       1. The cast on the next line widens first and gives 1073676289. */
    showl("imax*imax+0L", imax * imax + 0L);
    showl("(long)imax*imax", (long) imax * imax);
    showl("c*big", c * big);
    showl("uc*big", uc * big);
    showl("sh*big", sh * big);
    showl("lmax+1", lmax + 1);
    showl("lmin-1", lmin - 1);
    showl("-lmin", -lmin);
    showu("umax+1", umax + 1);
    showu("umax*umax", umax * umax);
    showl("(int)big", (int) big);
    showl("(int)(big+1)", (int) (big + 1));
    showl("(unsigned)l", (unsigned) l);
    showl("(char)(big+255)", (char) (big + 255));
    showl("(unsigned char)(big-1)", (unsigned char) (big - 1));
    showl("(long)u", (long) u);
    showl("(long)i", (long) i);
    showl("(long)c", (long) c);
    showl("(long)uc", (long) uc);
    showu("(unsigned long)i", (unsigned long) i);
    showu("(unsigned long)l", (unsigned long) l);
    showl("(long)umax", (long) umax);
    /* Conversions by assignment, both ways. */
    k = (int) big;
    showl("int=big", k);
    /* Only the low word 0xFFFF is kept, so the largest long becomes -1. */
    k = lmax;
    showl("int=lmax", k);
    c = big - 1;
    showl("char=big-1", c);
    r = u;
    showl("long=u", r);
    r = i;
    showl("long=i", r);
    /* Widening follows the type of the source: the int -1 has its sign extended and gives
       4294967295, whereas the unsigned 65535 assigned next stays 65535. */
    ur = i;
    showu("ulong=i", ur);
    ur = u;
    showu("ulong=u", ur);
    /* Division and remainder: the signs. */
    l = -7;
    r = 2;
    showl("-7/2", l / r);
    showl("-7%2", l % r);
    showl("7/-2", -l / -r);
    showl("7%-2", -l % -r);
    showl("-7/-2", l / -r);
    showl("-7%-2", l % -r);
    showl("lmin/2", lmin / 2);
    showl("lmin%3", lmin % 3);
    showu("umax/7", umax / 7);
    showu("umax%7", umax % 7);
    showl("lmax/big", lmax / big);
    /* Shifts: the count of any integer type. */
    for (k = 0; k < 32; k += 15) {
        /* k takes the values 0, 15 and 30. At 15 the result must be a positive 32768, the bit that
           would be the sign of an int. */
        showl("1L<<k", 1L << k);
        showl("lmin>>k", lmin >> k);
        showu("umax>>k", umax >> k);
    }
    showl("big<<(char)15", big << (char) 15);
    showl("big>>1L", big >> 1L);
    showu("umax>>u-65504", umax >> (u - 65504u));
    /* The left operand alone sets the type of a shift, so this is an int shifted by a long count
       of 1, giving 6. */
    showl("3<<big-65535", 3 << (big - 65535));
}

void objects(void)
{
    long local = 70000;
    long array[3];
    long *p = array;
    unsigned long ul = 0;
    static long counter = 2147483646;
    int k;
    struct with_long s;
    long init[2] = {65537, -65537};
    array[0] = 65536;
    array[1] = array[0] * 2;
    array[2] = -array[1];
    showl("array[2]", array[2]);
    showl("*(p+1)", *(p + 1));
    showl("p[2]", p[2]);
    showl("init[1]", init[1]);
    showl("g_long", g_long);
    showu("g_ulong", g_ulong);
    showl("g_array[3]", g_array[3]);
    showl("g_zero", g_zero);
    showl("s_long", s_long);
    showl("g_struct.l", g_struct.l);
    showu("g_struct.u", g_struct.u);
    showl("g_struct.c", g_struct.c);
    showl("*g_pointer", *g_pointer);
    showl("g_after", g_after);
    s.c = 'a';
    s.l = -70000;
    /* Stores the same bits in an unsigned member: -70000 reads back as 4294897296. */
    s.u = s.l;
    showl("s.l", s.l);
    showu("s.u", s.u);
    showl("s.c", s.c);
    /* Compound assignments and steps. */
    local += 1;
    showl("+=", local);
    local -= 80000;
    showl("-=", local);
    local *= -3;
    showl("*=", local);
    local /= 7;
    showl("/=", local);
    local %= 1000;
    showl("%=", local);
    local <<= 20;
    showl("<<=", local);
    local >>= 4;
    showl(">>=", local);
    local &= 0xFFFF0;
    showl("&=", local);
    local |= 0x70000001;
    showl("|=", local);
    local ^= -1;
    showl("^=", local);
    k = 1000;
    /* The sum is made as a long and then cut to the int: 66536 leaves 1000. The product below is
       100000000, or 0x5F5E100, whose low word 0xE100 reads as -7936. */
    k += 65536L;
    showl("int+=long", k);
    k *= 100000L;
    showl("int*=long", k);
    ul -= 1;
    showu("ulong-=1", ul);
    ul >>= 31;
    showu("ulong>>=31", ul);
    /* Starts one below LONG_MAX, so the second increment wraps to LONG_MIN and the later --counter
       wraps back. */
    showl("counter++", counter++);
    showl("counter++", counter++);
    showl("counter", counter);
    showl("--counter", --counter);
    showl("counter--", counter--);
    showl("++g_long", ++g_long);
    showl("g_long--", g_long--);
    ul = 0;
    /* Yields the old value 0 while the object wraps to 4294967295; the ++ul below brings it back
       to 0. */
    showu("ul--", ul--);
    showu("ul", ul);
    showu("++ul", ++ul);
    /* Steps the long and not the pointer: array[0] goes from 65536 to 65537, and the p[0]-- that
       follows prints 65537 before restoring it. */
    showl("++*p", ++*p);
    showl("p[0]--", p[0]--);
    showl("p[0]", p[0]);
    /* The sum is unsigned, 4294967294 + 3, and wraps to 1, which then fits the signed member. */
    g_struct.l += g_struct.u;
    showl("g_struct.l+=", g_struct.l);
    /* Conditions. */
    local = 65536;
    /* The low word of 65536 is 0, so the test is true only if the high word is looked at as well. */
    if (local)
        print_str("if 65536\n");
    local = 0;
    if (!local)
        print_str("if !0\n");
    local = 0x10000;
    if (local && local - 65536 == 0)
        print_str("&&\n");
    if (local == 65536L || g_zero)
        print_str("||\n");
    k = 0;
    for (local = 0; local < 200000; local += 50000)
        k++;
    /* The body runs for 0, 50000, 100000 and 150000, so k is 4 and local leaves the loop at
       200000, the start value of the next one. */
    showl("loops", k);
    while (local)
        local >>= 4;
    showl("while", local);
    do
        local--;
    while (local > -3);
    showl("do", local);
    showl("?:", local < 0 ? local * 100000 : 0);
}

void calls(void)
{
    long v = 123456789;
    showl("twice", twice(v));
    showl("twice(int)", twice(-30000));
    showu("unsigned_half", unsigned_half(ULONG_MAX));
    showl("sum3", sum3(1, 65536, -2));
    showl("unprototyped", unprototyped(100000L, 3));
    showl("cut", cut(0x12345));
    showl("from_int", from_int(-5));
    showl("from_unsigned", from_unsigned(40000u));
    showl("classify(0)", classify(0));
    showl("classify(-1)", classify(-1));
    showl("classify(65536)", classify(65536));
    showl("classify(LONG_MIN)", classify(LONG_MIN));
    showl("classify(LONG_MAX)", classify(LONG_MAX));
    showl("classify(1)", classify(1));
    showl("classify(65535)", classify(65535));
    showl("big_frame", big_frame(-65536));
    /* Nested calls must not disturb each other's pending arguments and results: 246913578 - 2,
       doubled, is 493827152. */
    showl("nested", twice(twice(v) - sum3(0, twice(1), 0)));
}

int main(void)
{
    table();
    constants();
    conversions();
    objects();
    calls();
    return 0;
}

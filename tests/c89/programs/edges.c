/* Every operator against the constants at the edges of 16-bit words (0, 1,
   -1, powers of two, 255, 256, 32767, -32768), on the left and on the
   right, as values and as conditions; comparisons of two variables; ++, --
   and stores in place, through pointers too, where bytes and words wrap.
   Results are printed as 16-bit words, so that the host's build prints
   the same. */
int putchar(int c);
void print_int(int n);
void print_uns(unsigned u);

/* A signed and an unsigned 16-bit result. */
void si(int v) { print_int((short) v); putchar(' '); }
void su(unsigned v) { print_uns((unsigned short) v); putchar(' '); }
/* A condition, taken by a jump both ways. */
#define t(e) (putchar((e) ? 'y' : 'n'), putchar(!(e) ? '-' : '+'))

/* Hands its argument back, so that a macro can use the result of a call as an operand; uid does
   the same without leaving unsigned arithmetic. */
int id(int v) { return v; }
unsigned uid(unsigned v) { return v; }

/* Works on a variable named x at the place of use. K is pasted in without parentheses, so it must
   be a single constant, with at most a sign. */
#define SIGNED_OPS(K) \
    si(x + K); si(x - K); si(K - x); si(x * K); si(K * x); \
    si(x & K); si(K & x); si(x | K); si(x ^ K); \
    si(x == K); si(x != K); si(x < K); si(x <= K); si(x > K); si(x >= K); si(K < x); si(K >= x); \
    t(x == K); t(x != K); t(x < K); t(x <= K); t(x > K); t(x >= K); t(K < x); t(K >= x); \
    t(x < K && x != 0); t(x > K || x == 1); t(x & K); t((x & K) == 0); t((K & x) != 0); \
    t(id(x) < K); t(id(x) >= K); t(K < id(x)); t(id(x) <= K)
/* K must not be 0. The divisor x | 1 is odd and so never zero: for x = 0 it is 1. */
#define SIGNED_DIV(K) si(x / K); si(x % K); si(K / (x | 1))

#define UNSIGNED_OPS(K) \
    su(u + K); su(u - K); su(K - u); su(u * K); su(K * u); \
    su(u & K); su(u | K); su(K ^ u); \
    si(u == K); si(u != K); si(u < K); si(u <= K); si(u > K); si(u >= K); si(K > u); si(K <= u); \
    t(u == K); t(u != K); t(u < K); t(u <= K); t(u > K); t(u >= K); t(K > u); t(K <= u)
#define UNSIGNED_DIV(K) su(u / K); su(u % K)

/* Needs x and u in scope. S must stay from 0 to 15, as a shift by the word's width or more is
   undefined. C leaves the right shift of a negative int to the compiler, so equal output needs
   host and target to agree on it. */
#define SHIFTS(S) si(x << S); si(x >> S); su(u << S); su(u >> S)

/* f must match the operands' type, id for ints and uid for unsigneds, or the comparisons would
   change their signedness. */
#define TWO(a, b, f) \
    si(a == b); si(a != b); si(a < b); si(a <= b); si(a > b); si(a >= b); \
    t(a == f(b)); t(a != f(b)); t(a < f(b)); t(a <= f(b)); t(a > f(b)); t(a >= f(b)); \
    si(a - b); si(a * b); si(a & f(b))

int xs[] = { 0, 1, -1, 2, -2, 3, 7, 100, -100, 127, 128, -128, 255, 256, -256, 1000, 32767, -32768, -32767, 12345 };
/* Must equal the number of entries in xs, since main uses it both as the loop bound and as the
   modulus for the second operand. */
#define COUNT 20

void signed_values(int x)
{
    SIGNED_OPS(0);
    SIGNED_OPS(1);
    SIGNED_OPS(-1);
    SIGNED_OPS(2);
    SIGNED_OPS(-2);
    SIGNED_OPS(3);
    SIGNED_OPS(4);
    SIGNED_OPS(8);
    SIGNED_OPS(10);
    SIGNED_OPS(128);
    SIGNED_OPS(255);
    SIGNED_OPS(256);
    SIGNED_OPS(-256);
    SIGNED_OPS(1024);
    SIGNED_OPS(32767);
    /* In C89 with 16-bit ints 32768 is a long constant, so these operations on x are done as long
       there; the (-32767 - 1) used in in_place stays an int. */
    SIGNED_OPS(-32768);
    SIGNED_OPS(-32767);
    putchar('\n');
    SIGNED_DIV(1);
    SIGNED_DIV(-1);
    SIGNED_DIV(2);
    SIGNED_DIV(4);
    SIGNED_DIV(8);
    SIGNED_DIV(16);
    SIGNED_DIV(10);
    SIGNED_DIV(3);
    SIGNED_DIV(100);
    SIGNED_DIV(127);
    SIGNED_DIV(128);
    SIGNED_DIV(4096);
    SIGNED_DIV(16384);
    SIGNED_DIV(256);
    SIGNED_DIV(-256);
    SIGNED_DIV(32767);
    SIGNED_DIV(-32768);
    SIGNED_DIV(7);
    putchar('\n');
}

void unsigned_values(unsigned u)
{
    UNSIGNED_OPS(0u);
    UNSIGNED_OPS(1u);
    UNSIGNED_OPS(65535u);
    UNSIGNED_OPS(2u);
    UNSIGNED_OPS(3u);
    UNSIGNED_OPS(16u);
    UNSIGNED_OPS(255u);
    UNSIGNED_OPS(256u);
    UNSIGNED_OPS(4096u);
    UNSIGNED_OPS(32767u);
    UNSIGNED_OPS(32768u);
    UNSIGNED_OPS(65534u);
    /* A low byte of 0 here and of 255 in the next constant: adding 1 to 0x12ff carries into the
       high byte and gives 0x1300. */
    UNSIGNED_OPS(0x7f00u);
    UNSIGNED_OPS(0x12ffu);
    putchar('\n');
    UNSIGNED_DIV(1u);
    UNSIGNED_DIV(2u);
    UNSIGNED_DIV(4u);
    UNSIGNED_DIV(16u);
    UNSIGNED_DIV(256u);
    UNSIGNED_DIV(512u);
    UNSIGNED_DIV(4096u);
    UNSIGNED_DIV(32768u);
    UNSIGNED_DIV(65535u);
    UNSIGNED_DIV(10u);
    UNSIGNED_DIV(3u);
    UNSIGNED_DIV(127u);
    UNSIGNED_DIV(128u);
    putchar('\n');
}

void shifts_and_pairs(int x, unsigned u, int y, unsigned v)
{
    SHIFTS(0);
    SHIFTS(1);
    SHIFTS(2);
    SHIFTS(3);
    SHIFTS(4);
    SHIFTS(5);
    SHIFTS(7);
    SHIFTS(8);
    SHIFTS(9);
    SHIFTS(11);
    SHIFTS(12);
    SHIFTS(13);
    SHIFTS(15);
    putchar('\n');
    TWO(x, y, id);
    TWO(u, v, uid);
    si((x < 5) + 1);
    si((u >= 300u) * 3);
    putchar('\n');
}

/* Compound assignments of a constant to words in memory (a local whose
   address is taken, a static, a word through a pointer), as statements
   and as values. */
int gw;
unsigned gu;
/* Every target is set from x first, so no operation builds on the one before. With x = 7, *= and 3
   it prints 21 five times, the last one from w, which the stores to gw and through pw must not
   have touched. */
#define IN_PLACE(OP, K) \
    w = x; w OP K; si(w); gw = x; si(gw OP K); si(gw); *pw = x; si(*pw OP K); si(w)
#define IN_PLACE_U(OP, K) gu = u; gu OP K; su(gu); *pu = u; su(*pu OP K)

/* The same through an address with a side effect (by the run-time's
   routines), beside a local kept in a register. */
int scaled(int x)
{
    int a[2];
    int *pa;
    pa = a;
    a[0] = x;
    a[1] = x & 255;
    *pa++ *= 3;
    *pa++ /= 5;
    /* Each compound assignment evaluates its pa++ once, so the first changes a[0] and the second
       a[1]. For x = 100 they become 300 and 20, and the result is 300 + 20 + 100 + 100 = 520. */
    return a[0] + a[1] + x + x;
}

void in_place(int x, unsigned u)
{
    int w, cell;
    unsigned ucell;
    int *pw = &cell;
    unsigned *pu = &ucell;
    /* Takes the address of w, which must therefore have a place in memory. */
    int *keep = &w;
    IN_PLACE(*=, 0); IN_PLACE(*=, 1); IN_PLACE(*=, -1); IN_PLACE(*=, 3); IN_PLACE(*=, 10);
    IN_PLACE(*=, 256); IN_PLACE(*=, 32767);
    IN_PLACE(/=, 1); IN_PLACE(/=, -1); IN_PLACE(/=, 2); IN_PLACE(/=, 4); IN_PLACE(/=, 10);
    IN_PLACE(/=, 256); IN_PLACE(/=, 32767); IN_PLACE(/=, (-32767 - 1));
    IN_PLACE(%=, 1); IN_PLACE(%=, -1); IN_PLACE(%=, 2); IN_PLACE(%=, 16); IN_PLACE(%=, 7);
    IN_PLACE(%=, 256); IN_PLACE(%=, 32767); IN_PLACE(%=, (-32767 - 1));
    IN_PLACE(<<=, 0); IN_PLACE(<<=, 1); IN_PLACE(<<=, 4); IN_PLACE(<<=, 8); IN_PLACE(<<=, 15);
    IN_PLACE(>>=, 0); IN_PLACE(>>=, 1); IN_PLACE(>>=, 7); IN_PLACE(>>=, 8); IN_PLACE(>>=, 15);
    IN_PLACE(&=, 0); IN_PLACE(&=, 255); IN_PLACE(&=, -256); IN_PLACE(&=, 32767);
    IN_PLACE(|=, 1); IN_PLACE(|=, 256); IN_PLACE(|=, (-32767 - 1)); IN_PLACE(^=, -1); IN_PLACE(^=, 255);
    putchar('\n');
    IN_PLACE_U(*=, 0u); IN_PLACE_U(*=, 3u); IN_PLACE_U(*=, 65535u); IN_PLACE_U(/=, 2u); IN_PLACE_U(/=, 10u);
    IN_PLACE_U(/=, 32768u); IN_PLACE_U(/=, 65535u); IN_PLACE_U(%=, 16u); IN_PLACE_U(%=, 3u); IN_PLACE_U(%=, 256u);
    IN_PLACE_U(<<=, 1u); IN_PLACE_U(<<=, 9u); IN_PLACE_U(>>=, 1u); IN_PLACE_U(>>=, 3u); IN_PLACE_U(>>=, 8u);
    IN_PLACE_U(>>=, 15u); IN_PLACE_U(&=, 0xff00u); IN_PLACE_U(|=, 0x8001u); IN_PLACE_U(^=, 65535u);
    putchar('\n');
    /* The last signed operation was ^= 255 and the unsigned ones do not touch w, so this prints x
       ^ 255. */
    si(*keep);
    si(scaled(x));
}

/* ++, -- and stores, in place where the object lies. */
void steps(void)
{
    signed char c = 126;
    unsigned char uc = 254;
    int w = 32766;
    unsigned uw = 65534u;
    char bytes[4];
    int words[4];
    int *pw = &w;
    char *pc = bytes;
    int *q = words;
    struct four { int a, b; } l[3];
    struct four *pl = l;
    int k;
    /* Prints 126 127 -128 -127 -128 -128 127: the byte wraps upward after 127 and back downward
       after -128. */
    si(c++); si(c++); si(c); si(++c); si(--c); si(c--); si(c);
    c = -127;
    si(--c); si(c--); si(c);
    /* Wraps the other way round, between 255 and 0: 254 0 0 0 254 254. */
    si(uc++); si(++uc); si(uc); si(uc--); si(--uc); si(uc);
    /* A wider int on the host reaches 32768 here; the cast in si prints it as -32768, the pattern
       of the wrapped 16-bit word. */
    si(w++); si(w); si(++w); si(--w); si(w--);
    su(uw++); su(++uw); su(uw--); su(--uw);
    si((*pw)++); si(++*pw); si(--*pw); si((*pw)--); si(w);
    for (k = 0; k < 4; k++) {
        bytes[k] = (char) (k * 100 + 27);
        words[k] = k * 16000 - 9;
    }
    si(++*pc); si((*pc)++); si(*pc); si(++pc[1]); si(pc[2]--); si(pc[2]);
    /* The moves leave pc at bytes[1], so below *pc is bytes[1] and pc[1] is bytes[2]. */
    si(*++pc); si(*pc++); si(*pc--); si(*pc);
    /* Two steps up and two down bring q back to words[0], so that q[3] on the next line is the
       last element. */
    si(*q++); si(*q); si(*++q); si(*q--); si(*--q);
    si(++q[3]); si(q[3]--); si(q[3]);
    /* Pointer differences count whole structs, not bytes: 1 1 2 2 1, with pl left at l + 1. */
    si(pl++ == l); si(pl - l); si(++pl - l); si(pl-- - l); si(pl - l);
    putchar('\n');
    /* An assignment's value is what was stored, after conversion: 200 becomes -56 in c, -1 becomes
       255 in uc, and 300 becomes 44 in the byte. */
    si(c = 200); si(c); si(uc = -1); si(uc); si(w = c); si(*pc = 300); si(*pc);
    si(*q = id(-5)); si(*q); si(q[1] = w); si(q[1]); si(bytes[3] = uc); si(bytes[3]);
    si(pc[1] = (char) id(129)); si(pc[1]);
    putchar('\n');
}

int main(void)
{
    int i;
    for (i = 0; i < COUNT; i++) {
        int x = xs[i];
        /* 7 and 20 have no common factor, so over the loop each entry serves as y exactly once; i
           = 0 pairs xs[0] with xs[3]. */
        int y = xs[(i * 7 + 3) % COUNT];
        signed_values(x);
        /* The cast cuts to 16 bits first, so that -1 arrives as 65535 on a host with wider ints
           too. */
        unsigned_values((unsigned short) x);
        shifts_and_pairs(x, (unsigned short) x, y, (unsigned short) y);
        in_place(x, (unsigned short) x);
    }
    steps();
    return 0;
}

/* Locals kept in a register for a whole function with -O: loop counters,
   pointers walked through strings and arrays, parameters; read, written,
   stepped and combined while calls, multiplications and divisions (whose
   code may use the same register) happen around them. */
int putchar(int c);
void print_int(int n);

int total;

void put(int v) { print_int(v); putchar(' '); }
int twice(int v) { total += v; return 2 * v; }

/* A counter across calls, the calls' arguments made from it. */
int count_calls(int n)
{
    int i, sum;
    sum = 0;
    for (i = 0; i < n; i++) sum += twice(i) + twice(i + 1);
    return sum;
}

/* A pointer walked through a string, stepped by ++ and read through. */
int length(char *s)
{
    char *p;
    p = s;
    while (*p) p++;
    return p - s;
}

/* A parameter kept in the register, changed in place. */
int collatz(int n)
{
    int steps;
    steps = 0;
    while (n != 1) {
        if (n & 1)
            n = 3 * n + 1;
        else
            n = n / 2;
        steps++;
    }
    return steps;
}

struct big { int a, b, c; };
struct big bigs[4] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 }, { 10, 11, 12 } };

/* Pointer steps of 2 and 6, before and after, up and down. */
void walk(void)
{
    int xs[5];
    int *q;
    struct big *b;
    int k;
    for (k = 0; k < 5; k++) xs[k] = k * k - 3;
    q = xs;
    put(*q++);
    put(*++q);
    put(*q--);
    put(*--q);
    q += 3;
    put(*q);
    q -= 2;
    put(q[1]);
    for (b = bigs; b < bigs + 4; ++b) put(b->a + b->c);
    b = bigs + 3;
    put((b--)->b);
    put((--b)->a);
    putchar('\n');
}

/* Compound assignments on the register, and multiplications, divisions
   and remainders (run-time routines) beside it. */
void compounds(int x)
{
    int r, m;
    m = 7;
    total = 0;
    for (r = x; r > -40; r -= 9) {
        total += r;
        total ^= r * m;
        total -= m * r / 3;
        total += r % m;
        m *= 3;
        m /= 2;
        m %= 97;
    }
    put(total);
    put(m);
    r = x;
    r += 100;
    put(r);
    r <<= 2;
    put(r);
    r >>= 1;
    put(r);
    r &= 0x0ff0;
    put(r);
    r |= 5;
    put(r);
    r ^= x;
    put(r);
    r = x - 1;
    put(r);
    r++;
    put(r);
    --r;
    put(r);
    putchar('\n');
}

/* The register's value in a switch, in conditions and as the result. */
int classify(int v)
{
    int i, n;
    n = 0;
    for (i = -v; i <= v; ++i) {
        switch (i) {
            case -2: n += 100; break;
            case 0: n += 10; break;
            case 3: n += 1000; break;
            default: if (i < 0 && i > -5) n++;
        }
    }
    return n + i;
}

int main(void)
{
    put(count_calls(10));
    put(total);
    put(length("registers"));
    put(length(""));
    put(collatz(27));
    put(collatz(1));
    putchar('\n');
    walk();
    compounds(25);
    compounds(-300);
    put(classify(4));
    put(classify(0));
    putchar('\n');
    return 0;
}

/* Variadic functions that return a struct: the result's place is passed
   after the further arguments, so the callee finds its arguments from the
   word count the caller gives, whatever their number and size. */
#include <stdarg.h>
#include <stdio.h>

struct range {
    int low, high;
    long total;
    char tag;
};

struct range span(char tag, int n, ...)
{
    va_list ap;
    struct range r;
    int v;
    r.low = 32767;
    r.high = -32767 - 1;
    r.total = 0;
    r.tag = tag;
    va_start(ap, n);
    while (n-- > 0) {
        v = va_arg(ap, int);
        if (v < r.low) r.low = v;
        if (v > r.high) r.high = v;
        r.total += v;
    }
    va_end(ap);
    return r;
}

/* Longs among the further arguments, and a struct one too. */
struct range widen(int n, ...)
{
    va_list ap;
    struct range r;
    long big;
    va_start(ap, n);
    r = va_arg(ap, struct range);
    while (n-- > 0) {
        big = va_arg(ap, long);
        r.total += big;
    }
    va_end(ap);
    return r;
}

static void report(const char *name, struct range r)
{
    printf("%s: %c %d %d %ld\n", name, r.tag, r.low, r.high, r.total);
}

int main(void)
{
    struct range (*f)(char, int, ...) = span;
    struct range a, b;
    report("none", span('n', 0));
    report("one", span('o', 1, 42));
    report("limits", span('l', 4, 32767, -32767 - 1, -1, 1));
    a = f('p', 5, 10, 20, 30, 40, -100);
    report("pointer", a);
    b = widen(3, a, 100000L, -1L, 2147483647L - 200000L);
    report("widen", b);
    report("member", span('m', 2, span('x', 2, 5, 6).high, widen(0, b).low));
    printf("%d\n", span('s', 3, 7, 8, 9).low + f('t', 1, 3).high);
    return 0;
}

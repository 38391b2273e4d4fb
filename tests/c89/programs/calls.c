/* Calls from functions that keep a local in a register, where the callee
   uses that register too: the local must be the same after the call
   wherever it is read again (after an if, around a loop, after a break, a
   goto or a case, in the rest of a return), and may be left unsaved only
   where it is written first or the function ends. Calls of functions of
   one parameter, before and after their definitions, through a pointer
   and from themselves. */
int putchar(int c);
void print_int(int n);

void si(int v) { print_int((short) v); putchar(' '); }

int later(int v);

/* Its own loop counter lives in the register. */
int clobber(int v)
{
    int i, s = 0;
    for (i = 0; i < v; i++)
        s += i;
    return s;
}

int after_if(int n)
{
    int k, r = 0;
    for (k = 0; k < n; k++) {
        if (k & 1)
            clobber(3);
        r += k;
    }
    return r;
}

int after_if_at_top(int n)
{
    int k, r = 0;
    for (k = 0; k < n; k++)
        r += k;
    if (n & 1)
        clobber(3);
    else
        r++;
    if (n & 2)
        r--;
    else
        clobber(2);
    return r + k;
}

int around_loop(int n)
{
    int k, r = 0;
    for (k = 0; k < n; k++) {
        r += k;
        clobber(k & 7);
    }
    return r + k;
}

int after_break(int n)
{
    int k, r = 0;
    for (k = 0;; k++) {
        r += clobber(k & 3);
        if (r > n)
            break;
    }
    return r * 100 + k;
}

int after_case(int n)
{
    int k, r = 0;
    for (k = 0; k < n; k++) {
        switch (k & 3) {
        case 1:
            clobber(4);
        case 2:
            r += k;
            break;
        default:
            r -= k;
        }
    }
    return r;
}

int after_goto(int n)
{
    int k = n * 3, r = 0;
    while (k > 0) {
        r += k;
        k--;
        if (k == 5) {
            clobber(6);
            goto out;
        }
    }
    return r;
out:
    return r + k;
}

int in_return(int n)
{
    int k, r = 0;
    for (k = 0; k < n; k++)
        r += k;
    { { clobber(2); } r += k; }
    return k - clobber(k & 7) + (clobber(k & 3) ^ k);
}

int written_first(int n)
{
    int k, r = 0;
    for (k = 0; k < n; k++)
        r += k;
    clobber(n);
    k = 5;
    r += k;
    r = clobber(k);
    k = r;
    if (clobber(k & 7) > 3)
        r = 1;
    k = 0;
    if (clobber(r + 4) > 3)
        r += 2;
    return r + k;
}

/* Calls at a loop body's end: the local read again at the body's start,
   after the loop, or written first on both ways. */
int back_edges(int n)
{
    int i, k = 1, r = 0;
    for (i = 0; i < n; i++) {
        r += k;
        k = i * 2;
        clobber(i & 3);
    }
    while (r < 60 + n) {
        k = r + 1;
        r += k;
        if (k & 1)
            clobber(k & 3);
        clobber(2);
    }
    r += k;
    while (r < 200 + n) {
        k = r + 2;
        r += k + (k & 3);
        clobber(3);
    }
    k = 7;
    r = clobber(1) + clobber(r & 3) + r;
    if (clobber(k) > clobber(2))
        r++;
    k = clobber(4) - clobber(r & 7);
    return r + k - clobber(3) + clobber(2);
}

void at_end(int n)
{
    int k, r = 0;
    for (k = 0; k < n; k++)
        r += k;
    si(r);
    clobber(k);
}

/* One parameter: called with its argument in a register from here on. */
int fib(int n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

unsigned half(unsigned u) { return u / 2 + (u & 1); }
char *skip(char *p) { while (*p == ' ') p++; return p; }
long widen(int n) { return n * 1000L; }

int main(void)
{
    int (*f)(int) = fib;
    int i;
    for (i = 0; i < 12; i++) {
        si(after_if(i)); si(after_if_at_top(i)); si(around_loop(i)); si(after_break(i * 9)); si(after_case(i));
        si(after_goto(i)); si(in_return(i)); si(back_edges(i)); si(written_first(i)); at_end(i);
        si(fib(i)); si(f(i)); si(later(i)); si(half(65535u - i)); si(*skip("  x") + i);
        si((int) (widen(i * 7) / 7));
        putchar('\n');
    }
    return 0;
}

int later(int v) { return v > 0 ? later(v - 1) + v : 0; }

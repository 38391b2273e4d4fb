/* Functions of one parameter that call themselves and each other twice
   in one expression: the two results combined by +, -, &, | and ^, the
   arguments the parameter plus or minus constants near and far; and the
   same where the parameter is read again after the calls; calls as the
   last thing done. */
int putchar(int c);
void print_int(int n);

void put(int v) { print_int(v); putchar(' '); }

int fib(int n)
{
    if (n < 2) return n;
    return fib(n - 1) + fib(n - 2);
}

int down(int n)
{
    if (n <= 0 || n == 77) return 1;
    return down(n - 2) - down(n - 1);
}

int masks(int n)
{
    if (n < 3) return n * 5 + 1;
    return masks(n - 3) & masks(n - 1);
}

int ors(int n)
{
    if (n < 1 || n == 99) return 3;
    return ors(n - 1) | fib(n);
}

int xors(int n)
{
    if (n > 300) return n;
    if (n < 0) return -n;
    return xors(n + 300) ^ xors(n - 1000);
}

int same(int n)
{
    if (n < 1 || n == 99) return 2;
    return same(n - 1) + same(n - 1);
}

/* The parameter read after the two calls: saved around the first. */
int plus(int n)
{
    if (n < 2) return n;
    return plus(n - 1) + plus(n - 2) + n;
}

/* Calls as the last thing a function does: to itself with its argument
   one up (the INX H before the jump is kept), with a frame to release,
   and to another function. */
int up(int n)
{
    if (n >= 1000) return n;
    return up(n + 1);
}

int framed(int n)
{
    int k;
    k = 7;
    if (n > 3000) return n + k;
    if (n & 1) return framed(n * 3);
    n = n + 1;
    return framed(n + n);
}

int twice_up(int n)
{
    if (n < 0) return up(-n);
    return up(n + n);
}

int main(void)
{
    int i;
    put(up(-200));
    put(framed(1));
    put(framed(2));
    put(twice_up(-3));
    put(twice_up(400));
    putchar('\n');
    for (i = 0; i < 12; i++) {
        put(fib(i));
        put(down(i));
        put(masks(i));
        put(ors(i));
        put(xors(i * 7 - 20));
        put(same(i));
        put(plus(i));
        putchar('\n');
    }
    return 0;
}

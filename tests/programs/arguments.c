/* Array and char arguments, pointers walked towards each other, a long
   expression over two lines. */
#include print.h
/* Sums a global array, narrows a char argument, reverses a string in place and prints nested
   expressions. */
#define N 4
int g[N];

total(a, n)
int a[];
int n;
{
    int s;
    s = 0;
    /* The test sees n before the decrement, so the body uses indexes 3, 2, 1, 0 when n is 4. */
    while (n--)
        s = s + a[n];
    return s;
}

bump(c)
char c;
{
    c = 300;
    say("c=300 ", c);
    c++;
    say("c++ ", c);
    return c;
}

rev(s)
char *s;
{
    char *e;
    char t;
    e = s;
    while (*e)
        e++;
    /* Steps back off the closing 0, so s must hold at least one character. */
    e--;
    while (s < e) {
        t = *s;
        *s++ = *e;
        *e-- = t;
    }
}

main()
{
    char buf[8];
    int i, *p;
    char *q;
    g[0] = 1;
    g[1] = 20;
    g[2] = 300;
    g[3] = 4000;
    say("total ", total(g, N));
    say("bump ", bump(65));
    buf[0] = 'a';
    buf[1] = 'b';
    buf[2] = 'c';
    buf[3] = 'd';
    buf[4] = 0;
    rev(buf);
    puts(buf);
    nl();
    q = buf;
    *q = *q + 1;
    say("q[0] ", q[0]);
    i = 2;
    say("buf[i+1] ", buf[i + 1]);
    p = g;
    /* The innermost sum is 9 + 20 * 2 = 49, and the whole comes to 19196. */
    say("long ", 1 + 2 * (3 + 4 * (5 + 6 * (7 + 8 * (9 + p[1] * 2))))
        - /* a comment */ 3);
    say("chain ", ((((((i))))))+(((i))));
    p = &g[3];
    say("p>=g ", p >= g);
    say("p-1 ", *(p - 1));
    return 0;
}

/* Arguments are pushed in source order; each one is a word, whatever its
   type. */
#include print.h

/* Passes one to ten arguments, nested calls among them, to functions whose results depend on the
   position of each argument. The weights in weigh make swapped arguments show: 1 to 10 in order
   give 385. */
weigh(a, b, c, d, e, f, g, h, i, j)
int a, b, c, d, e, f, g, h, i, j;
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h
        + 9 * i + 10 * j;
}

mixed(c, n, p, s)
char c;
int n;
int *p;
char *s;
{
    say("c ", c);
    say("n ", n);
    say("*p ", *p);
    say("s[1] ", s[1]);
    *p = n + c;
    return s[0];
}

first(a, b, c)
int a, b, c;
{
    return a;
}

last(a, b, c)
int a, b, c;
{
    return c;
}

twice(n)
int n;
{
    return n + n;
}

main()
{
    int v;
    say("weigh ", weigh(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    say("weigh ", weigh(10, 0, 0, 0, 0, 0, 0, 0, 0, 1));
    v = 5;
    say("mixed ", mixed(-3, 1000, &v, "xyz"));
    /* mixed stored n + c through its pointer, so v is now 1000 - 3 = 997. */
    say("v ", v);
    say("first ", first(11, 22, 33));
    say("last ", last(11, 22, 33));
    /* The inner calls give 6 and 8, and first picks the 6. */
    say("nested ", first(twice(3), last(1, 2, twice(4)), 0));
    say("in sum ", twice(1) + twice(2) * twice(3));
    /* 2 + 2 * 997 + 3 * 998 + 10 * 1994 is 24930, still within a signed word. */
    say("args ", weigh(twice(1), v, v + 1, 0, 0, 0, 0, 0, 0, twice(v)));
    return 0;
}

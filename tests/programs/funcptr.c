/* Calls through function addresses held in variables, arrays, pointers
   and arguments. */
#include print.h
/* Keeps function addresses in plain ints and calls through them. A function name without
   parentheses gives its address; an argument list after a variable, an element or a parameter
   calls what it holds. */
int f;
int ops[4];
int *g;

add(a, b)
int a, b;
{
    return a + b;
}

sub(a, b)
int a, b;
{
    return a - b;
}

mul(a, b)
int a, b;
{
    return a * b;
}

neg(a)
int a;
{
    return -a;
}

apply(fn, x, y)
int fn, x, y;
{
    /* fn must hold the address of a function that takes two arguments. */
    return fn(x, y);
}

pick(n)
int n;
{
    return ops[n];
}

digits(a, b, c)
int a, b, c;
{
    return a * 100 + b * 10 + c;
}

/* An indirect call while char locals leave the stack at odd offsets. */
oddcall()
{
    char c1;
    int fn;
    char c2;
    c1 = 1;
    fn = digits;
    c2 = 2;
    {
        char c3;
        c3 = 3;
        /* digits gives 123 for (1, 2, 3) and 300 for (3, 0, 0), so the sum is 423; swapped
           arguments would change it. */
        return fn(c1, c2, c3) + fn(c3, 0, 0);
    }
}

main()
{
    int i;
    int h;
    f = add;
    say("f(2,3) ", f(2, 3));
    f = sub;
    say("f(2,3) ", f(2, 3));
    ops[0] = add;
    ops[1] = sub;
    ops[2] = mul;
    ops[3] = add;
    i = 0;
    while (i < 3) {
        say("ops[i](7,5) ", ops[i](7, 5));
        i++;
    }
    say("apply(mul) ", apply(mul, 6, 7));
    say("apply(ops) ", apply(ops[1], 1, 10));
    h = neg;
    say("h(h(9)) ", h(h(9)));
    say("h(f(1,4)) ", h(f(1, 4)));
    g = mul;
    /* g holds the address of mul itself, so this calls mul and gives 12. */
    say("(*g)(3,4) ", (*g)(3, 4));
    h = pick(2);
    say("pick(2) ", h(8, 8));
    /* f still holds sub, and the inner call gives 6, so the result is 5. */
    say("f(ops[2](2,3),1) ", f(ops[2](2, 3), 1));
    say("same ", add == ops[3]);
    say("oddcall ", oddcall());
    return 0;
}

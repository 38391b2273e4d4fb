/* Recursive and mutually recursive functions, called before and after
   their definitions. */
#include print.h

/* Runs recursive functions whose results go wrong if a call disturbs its caller's arguments or
   locals. main prints their results, except for hanoi, which counts its moves in a global. */
fact(n)
int n;
{
    if (n <= 1)
        return 1;
    return n * fact(n - 1);
}

fib(n)
int n;
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

ack(m, n)
int m, n;
{
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ack(m - 1, 1);
    /* The inner call is finished first, and its result becomes the second argument of the outer
       one. */
    return ack(m - 1, ack(m, n - 1));
}

int moves;

hanoi(n, from, to, via)
int n, from, to, via;
{
    if (n == 0)
        return;
    hanoi(n - 1, from, via, to);
    /* n discs add 2^n - 1 moves, 1023 for 10; nothing resets the count, so it relies on starting
       at 0. */
    moves++;
    hanoi(n - 1, via, to, from);
}

sum(n)
int n;
{
    int local;
    local = n;
    if (n == 0)
        return 0;
    /* local is read after the inner call returns, so each depth needs its own copy. */
    return sum(n - 1) + local;
}

main()
{
    say("fact(7) ", fact(7));
    /* 40320 does not fit a signed 16-bit int and wraps to -25216. */
    say("fact(8) ", fact(8));
    say("fib(15) ", fib(15));
    say("ack(2,3) ", ack(2, 3));
    hanoi(10, 1, 3, 2);
    say("hanoi(10) ", moves);
    say("sum(300) ", sum(300));
    say("even(17) ", even(17));
    say("odd(17) ", odd(17));
    return 0;
}

even(n)
int n;
{
    if (n == 0)
        return 1;
    return odd(n - 1);
}

odd(n)
int n;
{
    if (n == 0)
        return 0;
    return even(n - 1);
}

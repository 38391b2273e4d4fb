/* Recursive Fibonacci numbers: fib(1) to fib(20). */
fib(n)
int n;
{
    /* Both 0 and 1 return themselves, which ends the recursion. */
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

main()
{
    int i;
    i = 1;
    while (i <= 20) {
        printn(fib(i));
        putchar(' ');
        i++;
    }
    putchar(10);
    return 0;
}

printn(n)
int n;
{
    /* The higher digits go out first: 21 recurses to print 2, then 1. */
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

/* A V1.2 main calling a C89 module's function that calls printf. */
main()
{
    int n;
    n = show_sum(2, -3);
    putdec(n);
    putchar(10);
    return n;
}

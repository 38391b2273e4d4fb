/* A number-printing loop: the numbers from -1500 to 1500 in steps of 7,
   ten to a line, right-aligned in fields of six characters. */
printn(n)
int n;
{
    if (n < 0) {
        putchar('-');
        n = -n;
    }
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

width(n)
int n;
{
    int w;
    w = 1;
    if (n < 0) {
        w++;
        n = -n;
    }
    while (n >= 10) {
        w++;
        n = n / 10;
    }
    return w;
}

main()
{
    int n, k, column;
    column = 0;
    n = -1500;
    while (n <= 1500) {
        k = width(n);
        while (k < 6) {
            putchar(' ');
            k++;
        }
        printn(n);
        column++;
        if (column == 10) {
            putchar(10);
            column = 0;
        }
        n = n + 7;
    }
    putchar(10);
    return 0;
}

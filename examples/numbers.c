/* numbers.c: reads decimal numbers, one a line, and prints each as a
   16-bit word in decimal, hexadecimal and binary. Try
       printf '42\n-1\n-32768\n' | tools/run8080 examples/numbers.c
   Numbers wrap around at 16 bits, as every int of the language does. */
puts(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
}

/* The decimal form, -32768 included: the digits are taken from the
   non-positive value, which always exists. */
printn(n)
int n;
{
    if (n < 0) {
        putchar('-');
        if (n / 10)
            printn(-(n / 10));
        putchar('0' - n % 10);
        return;
    }
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

printhex(n)
int n;
{
    int shift, digit;
    shift = 12;
    while (shift >= 0) {
        digit = (n >> shift) & 15;
        if (digit < 10)
            putchar('0' + digit);
        else
            putchar('A' + digit - 10);
        shift = shift - 4;
    }
}

printbin(n)
int n;
{
    int bit;
    bit = 15;
    while (bit >= 0) {
        putchar('0' + ((n >> bit) & 1));
        if (bit == 8)
            putchar(' ');
        bit--;
    }
}

/* Reads one line; returns 0 at the end of the input, else 1 with the
   number in *result. Blanks and anything after the digits are ignored. */
readn(result)
int *result;
{
    int c, n, negative, any;
    n = 0;
    negative = 0;
    any = 0;
    c = getchar();
    while (c == ' ')
        c = getchar();
    if (c == '-') {
        negative = 1;
        c = getchar();
    }
    while (c != -1) {
        if (c == 10)
            break;
        if (c >= '0') {
            if (c <= '9') {
                n = n * 10 + c - '0';
                any = 1;
            }
        }
        c = getchar();
    }
    if (negative)
        n = -n;
    *result = n;
    if (c == -1)
        return any;
    return 1;
}

main()
{
    int n;
    while (readn(&n)) {
        printn(n);
        puts(" = ");
        printhex(n);
        puts("H = ");
        printbin(n);
        puts("B");
        putchar(10);
    }
    return 0;
}

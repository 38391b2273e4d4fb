/* Output helpers that the test programs include. */
nl()
{
    putchar(10);
}

puts(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
}

/* The decimal form of n; -32768 too, since the digits are taken from the
   non-positive value. */
printn(n)
int n;
{
    if (n < 0) {
        putchar('-');
        if (n / 10)
            printn(0 - n / 10);
        putchar('0' - n % 10);
        return;
    }
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

/* A label, a number and a newline. */
say(label, n)
char *label;
int n;
{
    puts(label);
    printn(n);
    nl();
}

/* puthex(n): writes n as four hexadecimal digits, 0000 to FFFF,
   upper case. Gives 4. */
puthex(n)
int n;
{
    int shift, d;
    shift = 12;
    while (shift >= 0) {
        d = (n >> shift) & 15;
        if (d < 10)
            putchar('0' + d);
        else
            putchar('A' - 10 + d);
        shift = shift - 4;
    }
    return 4;
}

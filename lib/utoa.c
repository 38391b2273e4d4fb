/* utoa(n, buf): writes n as an unsigned decimal number, 0 to 65535, into
   buf (at least 6 bytes) with a terminating 0. Gives buf. */
utoa(n, buf)
int n;
char *buf;
{
    char digits[5];
    int i, q;
    char *p;
    i = 0;
    while (1) {
        /* n / 10, unsigned: a word above 32767 is halved first */
        if (n < 0)
            q = ((n >> 1) & 32767) / 5;
        else
            q = n / 10;
        digits[i++] = n - q * 10 + '0';
        n = q;
        if (n == 0)
            break;
    }
    p = buf;
    while (i > 0)
        *p++ = digits[--i];
    *p = 0;
    return buf;
}

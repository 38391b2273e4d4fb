/* itoa(n, buf): writes n as a signed decimal number, -32768 to 32767,
   into buf (at least 7 bytes) with a terminating 0. Gives buf. */
itoa(n, buf)
int n;
char *buf;
{
    if (n < 0) {
        *buf = '-';
        /* -n as unsigned is right even for -32768 */
        utoa(-n, buf + 1);
    } else
        utoa(n, buf);
    return buf;
}

/* putudec(n): writes n as an unsigned decimal number: 0 to 65535.
   Gives the number of characters written. */
putudec(n)
int n;
{
    char buf[6];
    char *p;
    utoa(n, buf);
    p = buf;
    while (*p)
        putchar(*p++);
    return p - buf;
}

/* memset(p, c, n): stores the byte c into the n bytes from p on (n taken
   as 0 to 65535). Gives p. */
memset(p, c, n)
char *p;
int c, n;
{
    char *q;
    q = p;
    while (n != 0) {
        *q++ = c;
        n--;
    }
    return p;
}

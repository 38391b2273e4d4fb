/* memcpy(to, from, n): copies n bytes (0 to 65535) from from to to, the
   lowest first. Gives to. */
memcpy(to, from, n)
char *to, *from;
int n;
{
    char *p;
    p = to;
    while (n != 0) {
        *p++ = *from++;
        n--;
    }
    return to;
}

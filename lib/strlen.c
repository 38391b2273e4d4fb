/* strlen(s): the number of characters of s before its terminating 0. */
strlen(s)
char *s;
{
    char *p;
    p = s;
    while (*p)
        p++;
    return p - s;
}

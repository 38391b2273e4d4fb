/* strchr(s, c): the address of the first c in the string s, or 0 when
   there is none. The terminating 0 counts as part of s: strchr(s, 0)
   gives the address of the terminator. */
strchr(s, c)
char *s;
int c;
{
    c = c & 255;
    while ((*s & 255) != c) {
        if (*s == 0)
            return 0;
        s++;
    }
    return s;
}

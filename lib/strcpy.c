/* strcpy(to, from): copies the string from, with its terminating 0, to
   to. Gives to. */
strcpy(to, from)
char *to, *from;
{
    char *p;
    p = to;
    while (*p++ = *from++)
        ;
    return to;
}

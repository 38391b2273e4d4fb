/* strcat(to, from): appends the string from to the end of the string to.
   Gives to. */
strcat(to, from)
char *to, *from;
{
    char *p;
    p = to;
    while (*p)
        p++;
    while (*p++ = *from++)
        ;
    return to;
}

/* putstr(s): writes the string s to the console, without a line end.
   Gives 0. */
putstr(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
    return 0;
}

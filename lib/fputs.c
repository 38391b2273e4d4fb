/* fputs(s, h): writes the string s to the file of handle h (no line end
   is added). Gives 0, or -1 when a byte could not be written. */
fputs(s, h)
char *s;
int h;
{
    while (*s) {
        if (putc(*s, h) < 0)
            return -1;
        s++;
    }
    return 0;
}

/* puts(s): writes the string s and a line end to the console. Gives 0. */
puts(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
    putchar(10);
    return 0;
}

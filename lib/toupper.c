/* toupper(c): the upper-case letter for a lower-case one; any other c
   unchanged. */
toupper(c)
int c;
{
    if (c < 'a')
        return c;
    if (c > 'z')
        return c;
    return c - 32;
}

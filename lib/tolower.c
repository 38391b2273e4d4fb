/* tolower(c): the lower-case letter for an upper-case one; any other c
   unchanged. */
tolower(c)
int c;
{
    if (c < 'A')
        return c;
    if (c > 'Z')
        return c;
    return c + 32;
}

/* isupper(c): 1 when c is an upper-case letter, A to Z, else 0. */
isupper(c)
int c;
{
    if (c < 'A')
        return 0;
    if (c > 'Z')
        return 0;
    return 1;
}

/* islower(c): 1 when c is a lower-case letter, a to z, else 0. */
islower(c)
int c;
{
    if (c < 'a')
        return 0;
    if (c > 'z')
        return 0;
    return 1;
}

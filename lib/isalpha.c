/* isalpha(c): 1 when c is a letter, A to Z or a to z, else 0. */
isalpha(c)
int c;
{
    if (isupper(c))
        return 1;
    return islower(c);
}

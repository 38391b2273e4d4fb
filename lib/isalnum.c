/* isalnum(c): 1 when c is a letter or a decimal digit, else 0. */
isalnum(c)
int c;
{
    if (isalpha(c))
        return 1;
    return isdigit(c);
}

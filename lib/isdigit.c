/* isdigit(c): 1 when c is a decimal digit, 0 to 9, else 0. */
isdigit(c)
int c;
{
    if (c < '0')
        return 0;
    if (c > '9')
        return 0;
    return 1;
}

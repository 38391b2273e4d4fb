/* isspace(c): 1 when c is white space: a blank, a tab, a line feed, a
   vertical tab, a form feed or a carriage return (32, 9 to 13); else 0. */
isspace(c)
int c;
{
    if (c == ' ')
        return 1;
    if (c < 9)
        return 0;
    if (c > 13)
        return 0;
    return 1;
}

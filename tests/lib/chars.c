/* isdigit, isalpha, isalnum, isspace, isupper, islower, toupper, tolower,
   over every value from -1 (the end of a file) to 255: each character
   class is given as the list of its characters, and every value not in
   the list must be outside the class. */

/* 1 when c is one of the characters of s, else 0 */
member(c, s)
int c;
char *s;
{
    while (*s) {
        if (*s == c)
            return 1;
        s++;
    }
    return 0;
}

main()
{
    int c, sp;
    char *digits, *upper, *lower;
    char space[7];
    digits = "0123456789";
    upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    lower = "abcdefghijklmnopqrstuvwxyz";
    space[0] = ' ';
    space[1] = 9;
    space[2] = 10;
    space[3] = 11;
    space[4] = 12;
    space[5] = 13;
    space[6] = 0;
    c = -1;
    while (c < 256) {
        ok(isdigit(c), member(c, digits));
        ok(isupper(c), member(c, upper));
        ok(islower(c), member(c, lower));
        ok(isalpha(c), member(c, upper) | member(c, lower));
        ok(isalnum(c), member(c, upper) | member(c, lower) | member(c, digits));
        ok(isspace(c), member(c, space));
        if (member(c, lower))
            ok(toupper(c), c - 32);
        else
            ok(toupper(c), c);
        if (member(c, upper))
            ok(tolower(c), c + 32);
        else
            ok(tolower(c), c);
        c++;
    }
    ok(toupper('a'), 'A');
    ok(toupper('z'), 'Z');
    ok(tolower('A'), 'a');
    ok(tolower('Z'), 'z');
    ok(toupper('{'), '{');
    ok(tolower('@'), '@');
    ok(isspace(0), 0);
    ok(isdigit('/'), 0);
    ok(isdigit(':'), 0);
    /* outside 0..255 nothing is a digit, a blank or a letter, whatever
       the low byte */
    ok(isdigit(256 + '5'), 0);
    ok(isdigit('5' - 256), 0);
    ok(isspace(256 + ' '), 0);
    ok(isspace(9 - 256), 0);
    ok(toupper(256 + 'a'), 256 + 'a');
    ok(toupper('a' - 256), 'a' - 256);
    return done();
}

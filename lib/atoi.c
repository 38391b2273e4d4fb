/* atoi(s): the number at the start of s: white space, then a sign (+ or
   -) if any, then decimal digits, up to the first other character. Gives
   0 when no digit follows, and 0 when the number is outside -32768 to
   32767. */
atoi(s)
char *s;
{
    int n, neg, d, last;
    while (isspace(*s))
        s++;
    neg = 0;
    if (*s == '-') {
        neg = 1;
        s++;
    } else if (*s == '+')
        s++;
    /* the digits are counted down from 0, so that -32768 fits */
    last = 7 + neg;
    n = 0;
    while (isdigit(*s)) {
        d = *s - '0';
        if (n < -3276)
            return 0;
        if (n == -3276)
            if (d > last)
                return 0;
        n = n * 10 - d;
        s++;
    }
    if (neg)
        return n;
    return -n;
}

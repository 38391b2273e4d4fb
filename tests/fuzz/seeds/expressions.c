/* Mixes operators with few parentheses, so the grouping rests on precedence. */
int x, y, *p, a[4];
char s, *t;
main()
{
    x = y = 3;
    /* With both at 3 this is 12 - 1, so 11. */
    x = (x + y) * 2 - y / 3 % 4;
    x = x << 2 | y >> 1 ^ x & 7;
    y = x == y != (x < y) <= (x > y) >= 0;
    p = &a[1]; *p = -x; ++*p; p++; --y; y--;
    t = "text"; s = t[1]; a[x] = a[a[0]];
    x = 'a' + 'bc' + 'abc';
    p = p + 1; x = p < t;
}

/* Calls functions by name and through f, which no line declares. */
int total;
add(a, b) int a; int b; { return a + b; }
copy(to, from, n) char *to, *from; int n;
{
    while (n-- > 0) *to++ = *from++;
}
main() { char c; int d[3]; total = add(1, 2); copy(d, "ab", 3); f = add; (*f)(4, 5); }

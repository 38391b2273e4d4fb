/* Steps i from 0, breaks out at 5 and returns that 5. */
main()
{
    int i;
    i = 0;
    while (i < 10) {
        char c;
        if (i == 5) break;
        else if (i == 3) { i++; continue; }
        else ;
        i = i + 1;
    }
    if (i) return i;
    { int j; j = i; }
    return;
}

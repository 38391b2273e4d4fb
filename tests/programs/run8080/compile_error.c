/* The missing semicolon is a compiler error: nothing is run. */
main()
{
    int x;
    x = 1
}

/* main's result becomes the program's status. */
main()
{
    int r;
    r = 6;
    return r * 7;
}

/* Uses alpha from the library, but defines beta itself: the library's beta
   is not taken in. */
main()
{
    alpha();
    return 0;
}

beta()
{
    putchar('!');
    putchar(10);
}

/* Uses alpha from the library, which uses beta and putchar. */
main()
{
    alpha();
    return 0;
}

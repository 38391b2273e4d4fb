/* puts and nothing else. */
main()
{
    puts("hello");
}

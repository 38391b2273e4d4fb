char *s, *t;
main()
{
    s = "hello, world";
    t = "";
    s = "two  blanks";
    s = "unterminated;
    t = 'x';
    t = 'ab;
}

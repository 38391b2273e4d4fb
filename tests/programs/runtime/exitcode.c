/* Ends with the word given as the first argument in hex (upper case, as
   CP/M passes it): by exit(n), or by returning n from main when a second
   argument is given. The status is n modulo 256. */
main(argc, argv)
int argc;
int *argv;
{
    char *s;
    int n;
    s = argv[1];
    n = 0;
    while (*s) {
        if (*s >= 'A')
            n = n * 16 + *s - 'A' + 10;
        else
            n = n * 16 + *s - '0';
        s++;
    }
    if (argc > 2)
        return n;
    exit(n);
    return 1;
}

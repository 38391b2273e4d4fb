/* argv's ends: argv[0] an empty string, argv[argc] 0, and the last word
   ended by a 0 byte where the tail ends. Writes argc, then "ok" for each
   end that holds. */
main(argc, argv)
int argc;
int *argv;
{
    char *last;
    putchar('0' + argc);
    putchar(' ');
    last = argv[0];
    if (*last == 0) puts("ok");
    if (argv[argc] == 0) puts("ok");
    last = argv[argc - 1];
    if (last[3] == 0) if (last[2] == 'O') puts("ok");
    return 0;
}

/* args.c: prints how many words follow the program's name on the command
   line, and each of them. Try
       tools/run8080 examples/args.c -- one two three
   CP/M hands a program the rest of its command line, upper-cased, and not
   its name: argv[0] is an empty string, and argc is the number of words
   plus one. argv is declared a pointer to int: each of its elements is the
   address of a word, which a char pointer then reads. */
text(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
}

printn(n)
int n;
{
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

main(argc, argv)
int argc;
int *argv;
{
    int i;
    printn(argc - 1);
    text(" arguments");
    putchar(10);
    i = 1;
    while (i < argc) {
        printn(i);
        text(": ");
        text(argv[i]);
        putchar(10);
        i++;
    }
    return 0;
}

/* hello.c: the first program. Make the CP/M program HELLO.COM with
       tools/qcc examples/hello.c
   or build it and run it on the emulated CP/M machine at once with
       tools/run8080 examples/hello.c
   The language has no escape sequences, so the newline is putchar(10). */
puts(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
}

main()
{
    puts("Hello, world!");
    putchar(10);
    return 0;
}

/* upcase.c: a filter that copies its input to its output with small letters
   made capitals. Try
       printf 'Hello\nworld\n' | tools/run8080 examples/upcase.c
   On a CP/M machine it reads the console a line at a time, with CP/M's line
   editing; Ctrl-Z at the start of a line ends the input. */
main()
{
    int c;
    while ((c = getchar()) != -1) {
        if (c >= 'a')
            if (c <= 'z')
                c = c - 32;
        putchar(c);
    }
    return 0;
}

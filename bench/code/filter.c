/* A text filter: copies its input with every word capitalised, tabs
   turned into blanks and runs of blanks squeezed to one, and ends with the
   number of lines, words and characters read. */
main()
{
    int c, inword, blank, lines, words, chars;
    inword = 0;
    blank = 0;
    lines = 0;
    words = 0;
    chars = 0;
    while ((c = getchar()) != -1) {
        chars++;
        if (c == 9)
            c = ' ';
        if (c == ' ') {
            inword = 0;
            if (blank == 0)
                putchar(c);
            blank = 1;
        } else if (c == 10) {
            inword = 0;
            blank = 0;
            lines++;
            putchar(c);
        } else {
            blank = 0;
            if (inword == 0) {
                words++;
                if (c >= 'a')
                    if (c <= 'z')
                        c = c - 32;
            }
            inword = 1;
            putchar(c);
        }
    }
    printn(lines);
    putchar(' ');
    printn(words);
    putchar(' ');
    printn(chars);
    putchar(10);
    return 0;
}

printn(n)
int n;
{
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

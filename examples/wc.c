/* wc.c: counts the lines, words and characters of a text file, as Unix's
   wc does: a line is a line feed (CP/M's carriage return and line feed
   count as one character), a word a run of characters other than white
   space. Writes the three counts and the name:
       A>WC LETTER.TXT
       12 85 467 LETTER.TXT
   The counts go up to 65535. */
main(argc, argv)
int argc, *argv;
{
    int f, c, lines, words, chars, inword;
    if (argc != 2) {
        puts("usage: wc FILE");
        return 2;
    }
    f = fopen(argv[1], "r");
    if (f == 0) {
        putstr("wc: cannot open ");
        puts(argv[1]);
        return 1;
    }
    lines = 0;
    words = 0;
    chars = 0;
    inword = 0;
    while ((c = getc(f)) != -1) {
        chars++;
        if (c == 10)
            lines++;
        if (isspace(c))
            inword = 0;
        else if (inword == 0) {
            inword = 1;
            words++;
        }
    }
    fclose(f);
    putudec(lines);
    putchar(' ');
    putudec(words);
    putchar(' ');
    putudec(chars);
    putchar(' ');
    puts(argv[1]);
    return 0;
}

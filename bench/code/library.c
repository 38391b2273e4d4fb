/* The C library's string routines: words joined into a line with strcpy
   and strcat, measured with strlen, compared with strcmp, upper-cased with
   toupper and read back as numbers with atoi, 100 times over; writes the
   last line, its length, a checksum of the comparisons and the sum of the
   numbers. */
char line[80];

main()
{
    int round, i, sum, order, n;
    char *p;
    round = 0;
    while (round < 100) {
        strcpy(line, "alpha ");
        strcat(line, "beta ");
        strcat(line, "gamma ");
        strcat(line, "delta ");
        strcat(line, "12 345 -67");
        order = 0;
        if (strcmp(line, "alpha beta") > 0)
            order = order + 1;
        if (strcmp("alpha", "alphabet") < 0)
            order = order + 2;
        if (strcmp(line, line) == 0)
            order = order + 4;
        p = line;
        while (*p) {
            *p = toupper(*p);
            p++;
        }
        sum = atoi(line + 23) + atoi(line + 26) + atoi(line + 30);
        round++;
    }
    puts(line);
    n = strlen(line);
    putchar('0' + n / 10);
    putchar('0' + n % 10);
    putchar(' ');
    putchar('0' + order);
    putchar(' ');
    putchar('0' + sum / 100);
    putchar('0' + sum / 10 % 10);
    putchar('0' + sum % 10);
    putchar(10);
    return 0;
}

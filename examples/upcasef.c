/* upcasef.c: copies the text file FROM to the text file TO with small
   letters made capitals (the console filter is upcase.c).
       A>UPCASEF NOTES.TXT NOTES.UP
   Gives 0, or 1 when a file cannot be opened or TO cannot be written
   whole, 2 for a wrong command. */
main(argc, argv)
int argc, *argv;
{
    int from, to, c, bad;
    if (argc != 3) {
        puts("usage: upcasef FROM TO");
        return 2;
    }
    from = fopen(argv[1], "r");
    if (from == 0) {
        putstr("upcasef: cannot open ");
        puts(argv[1]);
        return 1;
    }
    to = fopen(argv[2], "w");
    if (to == 0) {
        putstr("upcasef: cannot make ");
        puts(argv[2]);
        return 1;
    }
    bad = 0;
    while ((c = getc(from)) != -1)
        if (putc(toupper(c), to) == -1) {
            bad = 1;
            break;
        }
    if (fclose(to))
        bad = 1;
    fclose(from);
    if (bad) {
        putstr("upcasef: cannot write ");
        puts(argv[2]);
        return 1;
    }
    return 0;
}

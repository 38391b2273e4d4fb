/* copy.c: copies a file byte for byte (binary: every record, whatever it
   holds).
       A>COPY LETTER.TXT B:LETTER.BAK
   Gives 0, or 1 when a file cannot be opened or the copy cannot be
   written whole (a full disk or directory), 2 for a wrong command. */
main(argc, argv)
int argc, *argv;
{
    int from, to, c, bad;
    if (argc != 3) {
        puts("usage: copy FROM TO");
        return 2;
    }
    from = fopen(argv[1], "rb");
    if (from == 0) {
        putstr("copy: cannot open ");
        puts(argv[1]);
        return 1;
    }
    to = fopen(argv[2], "wb");
    if (to == 0) {
        putstr("copy: cannot make ");
        puts(argv[2]);
        return 1;
    }
    bad = 0;
    while ((c = getc(from)) != -1)
        if (putc(c, to) == -1) {
            bad = 1;
            break;
        }
    if (fclose(to))
        bad = 1;
    fclose(from);
    if (bad) {
        putstr("copy: cannot write ");
        puts(argv[2]);
        return 1;
    }
    return 0;
}

/* type.c: writes a text file to the console, as CP/M's TYPE does.
       A>TYPE B:NOTES.TXT
   Build it with  tools/qcc examples/type.c  (TYPE.COM). */
main(argc, argv)
int argc, *argv;
{
    int f, c;
    if (argc != 2) {
        puts("usage: type FILE");
        return 2;
    }
    f = fopen(argv[1], "r");
    if (f == 0) {
        putstr("type: cannot open ");
        puts(argv[1]);
        return 1;
    }
    while ((c = getc(f)) != -1)
        putchar(c);
    fclose(f);
    return 0;
}

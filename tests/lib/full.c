/* fills the file name (text) with x until putc fails or limit bytes are
   written; gives the number of bytes written, and fclose's result in
   closed */
int closed;

fill(name, limit)
char *name;
int limit;
{
    int f, n;
    f = fopen(name, "w");
    if (f == 0)
        return -1;
    n = 0;
    while (n < limit) {
        if (putc('x', f) == -1)
            break;
        n++;
    }
    /* once a record could not be written, nothing more is */
    if (n < limit)
        ok(putc('x', f), -1);
    closed = fclose(f);
    return n;
}

/* A full disk (run with --disk-limit=2048, 16 records) and a full
   directory (with --dir-limit=3): FULL DISK or FULL DIR. */
main(argc, argv)
int argc, *argv;
{
    if (argc != 2)
        return 9;
    if (strcmp(argv[1], "DISK") == 0) {
        /* 16 records fit; the 17th cannot be written, so the byte that
           fills it fails */
        ok(fill("BIG.TXT", 30000), 16 * 128 + 127);
        ok(closed, -1);
        /* the space is taken, even for a small file */
        ok(fill("SMALL.TXT", 10), 10);
        ok(closed, -1);
        ok(unlink("BIG.TXT"), 0);
        ok(fill("SMALL.TXT", 10), 10);
        ok(closed, 0);
        ok(fill("BIG.TXT", 1000), 1000);
        ok(closed, 0);
    } else {
        ok(fill("A.TXT", 1), 1);
        ok(closed, 0);
        ok(fill("B.TXT", 1), 1);
        ok(closed, 0);
        ok(fill("C.TXT", 1), 1);
        ok(closed, 0);
        /* no room for a fourth entry */
        ok(fill("D.TXT", 1), -1);
        ok(fopen("D.TXT", "a"), 0);
        ok(unlink("B.TXT"), 0);
        /* 16 KiB (128 records) fill one entry; the record after them
           needs another, so the byte that fills it fails */
        ok(fill("B.TXT", 20000), 128 * 128 + 127);
        ok(closed, -1);
        ok(rename("C.TXT", "D.TXT"), 0);
    }
    return done();
}

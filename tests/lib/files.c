char buf[401], text[40];

/* the bytes of file name read in mode into buf (at most 400); the count,
   or -1 when it cannot be opened */
slurp(name, mode)
char *name, *mode;
{
    int f, c, n;
    f = fopen(name, mode);
    if (f == 0)
        return -1;
    n = 0;
    while ((c = getc(f)) != -1)
        if (n < 400)
            buf[n++] = c;
    /* reading past the end gives -1 again */
    if (getc(f) != -1)
        n = -2;
    fclose(f);
    buf[n] = 0;
    return n;
}

/* s with every | made a line feed (the language has no escapes), in
   text */
nl(s)
char *s;
{
    char *p;
    p = text;
    while (*p = *s++)
        if (*p++ == '|')
            p[-1] = 10;
    return text;
}

/* 1 when the n bytes of buf from at on are all c */
all(at, n, c)
int at, n, c;
{
    while (n--)
        if ((buf[at++] & 255) != c)
            return 0;
    return 1;
}

/* writes the string s to a new file name in mode; gives fclose's result,
   or -9 when it cannot be opened or a byte cannot be written */
spill(name, mode, s)
char *name, *mode, *s;
{
    int f;
    f = fopen(name, mode);
    if (f == 0)
        return -9;
    if (fputs(s, f))
        return -9;
    return fclose(f);
}

/* The file functions: modes, names, handles, text and binary, records of
   128 bytes, appending, lines, deleting and renaming. The disk holds the
   files of tests/lib/files. */
main()
{
    int f, g, h, i, c, n;
    int hs[5];

    /* modes */
    ok(fopen("R128.TXT", ""), 0);
    ok(fopen("R128.TXT", "x"), 0);
    ok(fopen("R128.TXT", "rw"), 0);
    ok(fopen("R128.TXT", "rb+"), 0);
    ok(fopen("R128.TXT", "wt"), 0);
    ok(fopen("R128.TXT", "R"), 0);

    /* names that are no CP/M names */
    ok(fopen("", "w"), 0);
    ok(fopen("NINECHARS.TXT", "w"), 0);
    ok(fopen("A.TEXT", "w"), 0);
    ok(fopen("A?.TXT", "w"), 0);
    ok(fopen("*.TXT", "w"), 0);
    ok(fopen("A B", "w"), 0);
    ok(fopen("A.B.C", "w"), 0);
    ok(fopen("A_B", "w"), 0);
    ok(fopen("B:", "w"), 0);
    ok(fopen("Q:X", "w"), 0);
    ok(fopen(".TXT", "w"), 0);
    ok(unlink("*.*"), -1);
    ok(rename("R128.TXT", "BAD NAME"), -1);
    ok(slurp("NOSUCH.TXT", "r"), -1);
    ok(slurp("NOSUCH.TXT", "rb"), -1);

    /* handles that are not open, and the console's */
    ok(getc(2), -1);
    ok(getc(5), -1);
    ok(getc(6), -1);
    ok(getc(-1), -1);
    ok(getc(1), -1);
    ok(putc('x', 3), -1);
    ok(putc('x', 0), -1);
    ok(fputs("x", 4), -1);
    ok(fgets(buf, 10, 5), 0);
    ok(fclose(2), -1);
    ok(fclose(7), -1);
    ok(fclose(0), 0);
    ok(fclose(1), 0);

    /* a file of exactly 128 bytes, and one of 129 (its second record
       holds one byte and 127 Ctrl-Z) */
    ok(slurp("R128.TXT", "rb"), 128);
    ok(slurp("r128.txt", "r"), 127);
    ok(buf[126], 10);
    ok(slurp("A:R128.TXT", "r"), 127);
    ok(slurp("R129.TXT", "rb"), 256);
    ok(all(130, 126, 26), 1);
    ok(slurp("R129.TXT", "r"), 129);
    ok(buf[126], 'x');
    ok(buf[127], 10);
    ok(buf[128], 'y');
    ok(slurp("EMPTY.TXT", "r"), 0);
    ok(slurp("EMPTY.TXT", "rb"), 0);

    /* text: Ctrl-Z ends it; carriage returns */
    ok(slurp("CTRLZ.TXT", "r"), 4);
    oks(buf, nl("abc|"));
    ok(slurp("CTRLZ.TXT", "rb"), 128);
    ok(slurp("MIDZ.TXT", "r"), 2);
    ok(slurp("MIDZ.TXT", "rb"), 128);
    ok(buf[3], 'c');
    ok(slurp("CRS.TXT", "r"), 7);
    ok(buf[1], 13);
    ok(buf[3], 13);
    ok(buf[4], 10);
    ok(buf[6], 10);

    /* writing text and binary */
    ok(spill("OUT.TXT", "w", nl("ab|cd")), 0);
    ok(slurp("OUT.TXT", "rb"), 128);
    ok(buf[2], 13);
    ok(buf[3], 10);
    ok(buf[5], 'd');
    ok(all(6, 122, 26), 1);
    ok(slurp("OUT.TXT", "r"), 5);
    ok(spill("OUT.BIN", "wb", nl("ab|cd")), 0);
    ok(slurp("OUT.BIN", "rb"), 128);
    ok(buf[2], 10);
    ok(all(5, 123, 0), 1);
    f = fopen("BYTES.BIN", "wb");
    i = 0;
    n = 0;
    while (i < 256)
        if (putc(i++, f) != i - 1)
            n++;
    ok(n, 0);
    ok(fclose(f), 0);
    ok(slurp("BYTES.BIN", "rb"), 256);
    i = 0;
    while (i < 256)
        if ((buf[i] & 255) != i)
            break;
        else
            i++;
    ok(i, 256);
    /* 128 bytes of text exactly: no Ctrl-Z is needed */
    f = fopen("FULL.TXT", "w");
    i = 0;
    while (i++ < 126)
        putc('z', f);
    putc(10, f);
    ok(fclose(f), 0);
    ok(slurp("FULL.TXT", "rb"), 128);
    ok(slurp("FULL.TXT", "r"), 127);
    /* nothing written: an empty file */
    ok(spill("NONE.TXT", "w", ""), 0);
    ok(slurp("NONE.TXT", "rb"), 0);
    /* "w" on a file that is there starts it again */
    ok(spill("R129.TXT", "w", "new"), 0);
    ok(slurp("R129.TXT", "r"), 3);
    /* reading and writing are kept apart */
    f = fopen("OUT.TXT", "r");
    ok(putc('x', f), -1);
    ok(fclose(f), 0);
    f = fopen("OUT.TXT", "a");
    ok(getc(f), -1);
    ok(fclose(f), 0);

    /* appending: after a Ctrl-Z in the last record, after a full last
       record, to a binary file, and to a file that is not there */
    ok(spill("OUT.TXT", "a", nl("ef|")), 0);
    ok(slurp("OUT.TXT", "r"), 8);
    oks(buf, nl("ab|cdef|"));
    ok(spill("FULL.TXT", "a", nl("more|")), 0);
    ok(slurp("FULL.TXT", "r"), 132);
    ok(slurp("FULL.TXT", "rb"), 256);
    ok(spill("CTRLZ.TXT", "a", "d"), 0);
    ok(slurp("CTRLZ.TXT", "r"), 5);
    oks(buf, nl("abc|d"));
    ok(spill("OUT.BIN", "ab", "gh"), 0);
    ok(slurp("OUT.BIN", "rb"), 256);
    ok(buf[128], 'g');
    ok(spill("NEW.TXT", "a", nl("x|")), 0);
    ok(slurp("NEW.TXT", "r"), 2);
    ok(spill("EMPTY.TXT", "a", "e"), 0);
    ok(slurp("EMPTY.TXT", "r"), 1);
    /* opened for appending and closed: the file stays as it was */
    f = fopen("OUT.TXT", "a");
    ok(fclose(f), 0);
    ok(slurp("OUT.TXT", "r"), 8);

    /* more files open than allowed */
    i = 0;
    while (i < 4) {
        hs[i] = fopen("OUT.TXT", "r");
        i++;
    }
    ok((hs[0] == 0) | (hs[1] == 0) | (hs[2] == 0) | (hs[3] == 0), 0);
    ok(hs[0] != hs[1], 1);
    ok(hs[1] != hs[2], 1);
    ok(hs[2] != hs[3], 1);
    ok(fopen("OUT.TXT", "r"), 0);
    ok(fopen("OTHER.TXT", "w"), 0);
    ok(getc(hs[3]), 'a');
    ok(getc(hs[0]), 'a');
    ok(getc(hs[0]), 'b');
    ok(getc(hs[3]), 'b');
    ok(fclose(hs[1]), 0);
    ok(fclose(hs[1]), -1);
    hs[4] = fopen("OUT.TXT", "r");
    ok(hs[4], hs[1]);
    i = 0;
    n = 0;
    while (i < 5) {
        if (i != 1)
            n = n | fclose(hs[i]);
        i++;
    }
    ok(n, 0);
    /* four written at once */
    f = fopen("W1.TXT", "w");
    g = fopen("W2.TXT", "w");
    h = fopen("W3.TXT", "wb");
    i = fopen("W4.TXT", "w");
    n = 0;
    while (n < 300) {
        putc('1', f);
        putc('2', g);
        putc('3', h);
        putc('4', i);
        n++;
    }
    ok(fclose(f) | fclose(g) | fclose(h) | fclose(i), 0);
    ok(slurp("W3.TXT", "rb"), 384);
    ok(all(0, 300, '3'), 1);
    ok(slurp("W4.TXT", "r"), 300);
    ok(all(0, 300, '4'), 1);

    /* lines */
    f = fopen("LINES.TXT", "r");
    oks(fgets(buf, 10, f), nl("one|"));
    oks(fgets(buf, 10, f), nl("exactly7|"));
    oks(fgets(buf, 10, f), nl("|"));
    oks(fgets(buf, 10, f), "longer li");
    oks(fgets(buf, 10, f), nl("ne|"));
    ok(fgets(buf, 1, f), 0);
    oks(fgets(buf, 2, f), "l");
    oks(fgets(buf, 10, f), "ast");
    ok(fgets(buf, 10, f), 0);
    ok(fgets(buf, 10, f), 0);
    ok(fclose(f), 0);

    /* deleting and renaming */
    ok(unlink("OUT.BIN"), 0);
    ok(unlink("OUT.BIN"), -1);
    ok(slurp("OUT.BIN", "rb"), -1);
    ok(rename("OUT.TXT", "RENAMED.TXT"), 0);
    ok(slurp("OUT.TXT", "r"), -1);
    ok(slurp("RENAMED.TXT", "r"), 8);
    ok(rename("OUT.TXT", "OTHER.TXT"), -1);
    ok(rename("RENAMED.TXT", "NEW.TXT"), -1);
    ok(slurp("NEW.TXT", "r"), 2);
    ok(rename("A:RENAMED.TXT", "B:X.TXT"), -1);
    ok(rename("a:renamed.txt", "a:back.txt"), 0);
    /* no drive is the current drive, A: */
    ok(rename("back.txt", "a:again.txt"), 0);
    ok(rename("A:AGAIN.TXT", "BACK.TXT"), 0);
    ok(slurp("BACK.TXT", "r"), 8);
    ok(spill("lower.txt", "w", nl("lower|")), 0);
    return done();
}

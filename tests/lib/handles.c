char buf[10];

/* The console as handles 0 and 1 of the file functions, with the input
   of handles.in: two lines. */
main()
{
    ok(fgets(buf, 10, 0) == buf, 1);
    ok(buf[0], 'a');
    ok(buf[2], 10);
    ok(buf[3], 0);
    ok(getc(0), 'c');
    ok(fputs("to the console", 1), 0);
    ok(putc(10, 1), 10);
    ok(putc('x', 1), 'x');
    ok(putc(10, 1), 10);
    ok(fgets(buf, 10, 0) == buf, 1);
    ok(buf[0], 'd');
    ok(getc(0), -1);
    ok(fgets(buf, 10, 0), 0);
    ok(fgets(buf, 10, 1), 0);
    ok(fclose(0), 0);
    ok(fclose(1), 0);
    return done();
}

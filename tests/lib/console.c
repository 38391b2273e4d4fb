/* puts, putstr, putdec, putudec, puthex: each line of the expected output
   holds what one call wrote, between bars, and the value it gave. */
show(n)
int n;
{
    putstr("| ");
    putdec(n);
    putchar(10);
}

main()
{
    int n;
    putstr("|");
    show(putstr(""));
    putstr("|");
    show(putstr("text"));
    n = puts("a line");
    show(n);
    n = puts("");
    show(n);
    putstr("|");
    show(putdec(0));
    putstr("|");
    show(putdec(7));
    putstr("|");
    show(putdec(-7));
    putstr("|");
    show(putdec(1000));
    putstr("|");
    show(putdec(32767));
    putstr("|");
    show(putdec(-32767));
    putstr("|");
    show(putdec(-32768));
    putstr("|");
    show(putudec(0));
    putstr("|");
    show(putudec(32767));
    putstr("|");
    show(putudec(-32768));
    putstr("|");
    show(putudec(-1));
    putstr("|");
    show(puthex(0));
    putstr("|");
    show(puthex(10));
    putstr("|");
    show(puthex(4660));
    putstr("|");
    show(puthex(-1));
    putstr("|");
    show(puthex(-32768));
    putstr("|");
    show(puthex(-21555));
    return 0;
}

/* Prefix and postfix ++ and --, unary minus, * and &. */
#include print.h
int x;
int *p;

main()
{
    int y;
    int *q;
    x = 5;
    say("x++ ", x++);
    say("x ", x);
    say("++x ", ++x);
    say("x-- ", x--);
    say("x ", x);
    say("--x ", --x);
    say("x ", x);
    y = 10;
    say("y++ ", y++);
    say("++y ", ++y);
    say("y-- ", y--);
    say("--y ", --y);
    say("y ", y);
    say("-y ", -y);
    say("- -y ", - -y);
    /* By now y is back at 10, so this gives -(10 - 15) = 5. */
    say("-(y-15) ", -(y - 15));
    p = &x;
    say("*p ", *p);
    *p = 42;
    say("x ", x);
    p = &y;
    *p = *p + 1;
    say("y ", y);
    say("*&y ", *&y);
    (*p)++;
    say("y ", y);
    /* Increments the int that p points to, not p itself, so y goes from 12 to 13. */
    ++*p;
    say("y ", y);
    q = &x;
    *q = -*q;
    say("x ", x);
    say("&*q==q ", &*q == q);
    (x) = 9;
    say("(x)=9 ", x);
    say("-32768 ", -32768);
    x = 32767;
    /* One step past the largest 16-bit int wraps to -32768, and the x-- below wraps back. */
    x++;
    say("x ", x);
    x--;
    say("x ", x);
    return 0;
}

/* Comparisons are signed, and unsigned when an operand is a pointer. */
#include print.h
/* Prints each comparison as 1 or 0 for operands whose order depends on whether they are read as
   signed. */
int a, b;
int *p, *q;
char *s;

main()
{
    int *lp;
    a = -1;
    b = 1;
    say("a<b ", a < b);
    say("a>b ", a > b);
    say("a<=b ", a <= b);
    say("a>=b ", a >= b);
    /* As a pointer -1 is 65535, the highest address, so p is above q. */
    p = -1;
    q = 1;
    say("p<q ", p < q);
    say("p>q ", p > q);
    say("p<=q ", p <= q);
    say("p>=q ", p >= q);
    say("p==q ", p == q);
    say("p!=q ", p != q);
    /* One pointer operand is enough: a counts as 65535 here, so a<q is 0 although -1 < 1. */
    say("a<q ", a < q);
    say("a>q ", a > q);
    say("b<p ", b < p);
    say("b>=p ", b >= p);
    a = -32768;
    b = 32767;
    say("min<max ", a < b);
    say("min<=max ", a <= b);
    say("max>min ", b > a);
    say("min>=max ", a >= b);
    q = 32767;
    /* -32768 reads as 32768 beside a pointer, just above q's 32767, so this is 0. */
    say("min<q ", a < q);
    say("q<min ", q < a);
    say("min<=q ", a <= q);
    say("q>=min ", q >= a);
    say("q<=min ", q <= a);
    say("min>q ", a > q);
    s = -2;
    say("s<5 ", s < 5);
    say("s>5 ", s > 5);
    lp = -2;
    say("lp<5 ", lp < 5);
    say("5>=lp ", 5 >= lp);
    say("-2<5 ", -2 < 5);
    say("0<=0 ", 0 <= 0);
    say("0>=0 ", 0 >= 0);
    return 0;
}

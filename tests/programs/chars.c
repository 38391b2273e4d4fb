/* Chars are one byte and are widened with their sign when loaded. */
#include print.h
/* Stores values that do not fit a byte into global, local, array and argument chars, and prints
   what is read back. */
char c;
char cs[4];
int after;
char *cp;

show(ch)
char ch;
{
    say("arg ", ch);
}

main()
{
    char lc;
    char la[2];
    after = 1234;
    c = 127;
    say("c ", c);
    /* 127 + 1 wraps to -128, and the decrement below brings 127 back. */
    c++;
    say("c++ ", c);
    c--;
    say("c-- ", c);
    c = 255;
    say("255 ", c);
    c = 256 + 65;
    say("321 ", c);
    c = -1;
    say("-1 ", c);
    say("after ", after);
    lc = 200;
    say("lc ", lc);
    lc = 'z';
    say("lc ", lc);
    la[0] = 128;
    la[1] = 127;
    say("la[0] ", la[0]);
    say("la[1] ", la[1]);
    cs[0] = 130;
    cs[3] = 100;
    cp = cs;
    say("*cp ", *cp);
    say("cp[3] ", cp[3]);
    *cp = 600;
    /* 600 is 2 * 256 + 88, so this is 88, while cs[1] keeps its initial 0. */
    say("cs[0] ", cs[0]);
    say("cs[1] ", cs[1]);
    show(200);
    show(511);
    show(65);
    c = 200;
    say("c+1 ", c + 1);
    say("c<0 ", c < 0);
    /* c holds -56 after the store, so it does not equal the int 200. */
    say("c==200 ", c == 200);
    return 0;
}

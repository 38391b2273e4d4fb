/* A global array of 40000 bytes, more than a signed 16-bit size can say:
   its storage is still 40000 bytes, and the global after it is apart. */
#include print.h
int before;
int big[20000];
int after;

/* The distance in bytes from a to b. */
gap(a, b)
char *a, *b;
{
    return b - a;
}

main()
{
    before = 1;
    after = 2;
    big[0] = 10;
    big[19999] = 20;
    say("before ", before);
    say("big[0] ", big[0]);
    say("big[19999] ", big[19999]);
    say("after ", after);
    say("gap ", gap(&big[19999], &after));
    say("size ", gap(big, &after) == 40000);
    return 0;
}

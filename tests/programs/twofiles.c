/* The first of two input files of one compilation: the second defines
   the functions that this one calls, on the globals declared here. */
#include print.h
int shared;
char name[8];

main()
{
    shared = 20;
    bump(22);
    say("shared ", shared);
    fill(name);
    puts(name);
    nl();
    return twice(shared) - 80;
}

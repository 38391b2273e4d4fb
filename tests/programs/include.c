/* An include file supplies macros, a global and a function; the line
   after the #include is read from this file again. */
#include print.h
#include incdefs.h
int after;

main()
{
    int i;
    i = 0;
    while (i < LIMIT) {
        tally(i);
        i++;
    }
    after = 5;
    say("counter ", counter);
    say("after ", after);
    say("LIMIT ", LIMIT);
    say("TWICE ", TWICE);
    return 0;
}

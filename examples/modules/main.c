/* main.c: the first module of the counter, with main and the storage of
   the globals. Build it with make; see the Makefile. */
#include count.h

main()
{
    total = 0;
    count(LIMIT);
    put_number(total);
    putchar(10);
    return 0;
}

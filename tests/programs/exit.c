/* exit ends the program at once, from any depth of calls, with the status
   taken modulo 256. */
#include print.h

deep(n)
int n;
{
    int pad[3];
    if (n == 0) {
        puts("bye");
        nl();
        exit(333);
    }
    deep(n - 1);
    puts("not reached");
}

main()
{
    deep(5);
    puts("not reached");
    return 1;
}

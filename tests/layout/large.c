/* 60000 bytes of zero storage (two arrays: a size is at most 32767): the
   .COM file holds none of it, and the program runs when the TPA holds it
   and its stack. */
char low[30000];
char high[30000];

main()
{
    high[29999] = low[0] + 'A';
    putchar(high[29999]);
    putchar(10);
    return 0;
}

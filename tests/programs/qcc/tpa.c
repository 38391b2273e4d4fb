/* 64600 bytes of arrays: the program fits in 64 KiB, but not below the
   stack at the top of the TPA. */
char a[32300];
char b[32300];

main()
{
    a[0] = b[0];
}

/* Two arrays of 40000 bytes each, more than the machine holds. */
int a[20000];
int b[20000];

main()
{
    a[0] = b[0];
}

/* A program that opens a file: it takes the file table and buffers. */
main()
{
    int h;
    h = fopen("NOSUCH.TXT", "r");
    if (h == 0) puts("no file");
}

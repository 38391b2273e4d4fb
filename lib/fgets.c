/* fgets(buf, size, h): reads a line of the file of handle h into buf,
   with its line end (10), ended by 0, and gives buf; at most size - 1
   bytes are read, so a longer line comes in parts. Gives 0 at the end of
   the file (when no byte came before it), when h is no file open for
   reading, or when size is below 2. */
fgets(buf, size, h)
char *buf;
int size, h;
{
    int n, c;
    if (size < 2)
        return 0;
    n = 0;
    while (n < size - 1) {
        c = getc(h);
        if (c == -1)
            break;
        buf[n++] = c;
        if (c == 10)
            break;
    }
    buf[n] = 0;
    if (n == 0)
        return 0;
    return buf;
}

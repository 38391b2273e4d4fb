/* gets(buf, size): reads a line from the console into buf, without its
   line end, and gives buf; 0 at the end of the input (when no character
   came before it) or when size is below 1. At most size - 1 characters
   are kept; the rest of a longer line is read and dropped. A line ends
   at a line feed, a carriage return, or a carriage return and a line
   feed together (_gcr remembers a carriage return just read, so that a
   line feed after it does not make an empty line). */
int _gcr;

gets(buf, size)
char *buf;
int size;
{
    int c, n, got;
    if (size < 1)
        return 0;
    n = 0;
    got = 0;
    while (1) {
        c = getchar();
        if (c == 10) {
            if (_gcr == 0)
                break;
            _gcr = 0;
            continue;
        }
        _gcr = 0;
        if (c == -1) {
            if (got == 0)
                return 0;
            break;
        }
        if (c == 13) {
            _gcr = 1;
            break;
        }
        got = 1;
        if (n < size - 1)
            buf[n++] = c;
    }
    buf[n] = 0;
    return buf;
}

#include files.h

/* putc(c, h): writes the byte c to the file of handle h and gives it (0
   to 255); -1 when h is no file open for writing or a record could not
   be written (a full disk or directory; every later putc to the file
   gives -1 too). In a text file a line feed is written as carriage
   return and line feed. putc(c, 1) writes to the console (putchar). */
putc(c, h)
int c, h;
{
    int s;
    if (h == 1)
        return putchar(c);
    s = _fslot(h, FWRITE);
    if (s < 0)
        return -1;
    c = c & 255;
    if (c == 10)
        if ((_fmode[s] & FBIN) == 0)
            if (_fputb(s, 13) < 0)
                return -1;
    return _fputb(s, c);
}

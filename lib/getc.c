#include files.h

/* getc(h): the next byte of the file of handle h, 0 to 255, or -1 at its
   end, or when h is no file open for reading. A binary file ends at the
   end of its last record. A text file ends at its first Ctrl-Z (or at
   the end of its last record), and a carriage return followed by a line
   feed is read as one line feed. getc(0) reads the console (getchar). */
getc(h)
int h;
{
    int s, c;
    if (h == 0)
        return getchar();
    s = _fslot(h, FREAD);
    if (s < 0)
        return -1;
    c = _fgetb(s, 1);
    if (_fmode[s] & FBIN)
        return c;
    if (c == 26) {
        _fflag[s] = _fflag[s] | FEND;
        _fnext[s] = _fend[s];
        return -1;
    }
    if (c == 13)
        if (_fgetb(s, 0) == 10)
            c = _fgetb(s, 1);
    return c;
}

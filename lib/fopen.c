#include files.h

/* fopen(name, mode): opens the file name (a CP/M name, as _fname takes
   it) and gives its handle, 2 to FMAX + 1, or 0 when it cannot. The
   modes:
     "r"  read an existing file         "rb"  the same, binary
     "w"  write a new file, in place    "wb"  the same, binary
          of one of that name
     "a"  write at the end of a file,   "ab"  the same, binary
          made when there is none
   A text file ("r", "w", "a") ends at its first Ctrl-Z, and its line
   ends are carriage return and line feed on the disk (see getc and
   putc). Fails (0) for another mode, a name that is no CP/M name, a file
   to read that is not there, a full directory, or when FMAX files are
   open already. */
fopen(name, mode)
char *name, *mode;
{
    int s, m, n, k;
    char *fcb, *buf;
    if (mode[0] == 'r')
        m = FREAD;
    else if (mode[0] == 'w')
        m = FWRITE;
    else if (mode[0] == 'a')
        m = FWRITE;
    else
        return 0;
    if (mode[1] == 'b') {
        m = m | FBIN;
        if (mode[2])
            return 0;
    } else if (mode[1])
        return 0;
    s = 0;
    while (_fmode[s]) {
        s++;
        if (s == FMAX)
            return 0;
    }
    fcb = _ffcb + s * 36;
    buf = _fbuf + s * 128;
    if (_fname(fcb, name))
        return 0;
    _fflag[s] = 0;
    _frecno[s] = 0;
    _fnext[s] = buf;
    _fend[s] = buf + 128;
    if (mode[0] == 'r') {
        if (bdos(15, fcb) == 255)
            return 0;
        _fnext[s] = buf + 128;
    } else if (mode[0] == 'w') {
        bdos(19, fcb);
        if (bdos(22, fcb) == 255)
            return 0;
    } else if (bdos(15, fcb) == 255) {
        if (bdos(22, fcb) == 255)
            return 0;
    } else {
        /* the number of records, then on after the last one; a text
           file goes on at the Ctrl-Z in its last record */
        bdos(35, fcb);
        n = (fcb[33] & 255) | (fcb[34] << 8);
        if (fcb[35])
            return 0;
        _frecno[s] = n;
        if (n)
            if ((m & FBIN) == 0) {
                _frecno[s] = n - 1;
                if (_fxfer(s, 33))
                    return 0;
                k = 0;
                while (k < 128) {
                    if (buf[k] == 26)
                        break;
                    k++;
                }
                if (k < 128)
                    _fnext[s] = buf + k;
                else
                    _frecno[s] = n;
            }
    }
    _fmode[s] = m;
    return s + 2;
}

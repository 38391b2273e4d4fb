#include files.h

/* _fputb(s, c): puts the byte c into the file in slot s; a record that is
   full is written. Gives c (0 to 255), or -1 when a record could not be
   written, then and for every later byte. */
_fputb(s, c)
int s, c;
{
    char *p;
    if (_fflag[s] & FERR)
        return -1;
    p = _fnext[s];
    *p++ = c;
    _fnext[s] = p;
    if (p == _fend[s])
        if (_frecw(s))
            return -1;
    return c & 255;
}

/* _frecw(s): writes the buffer of slot s as its record and goes on to
   the next one. Gives 0, or -1 (and FERR) when it could not be written. */
_frecw(s)
int s;
{
    if (_fxfer(s, 34)) {
        _fflag[s] = _fflag[s] | FERR;
        return -1;
    }
    _frecno[s]++;
    _fnext[s] = _fend[s] - 128;
    return 0;
}

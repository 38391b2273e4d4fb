#include files.h

/* _fgetb(s, take): the next byte (0 to 255) of the file in slot s, read
   as it is in the records, or -1 at the end of its last record. The byte
   is passed over when take is 1 and stays the next one when take is 0. */
_fgetb(s, take)
int s, take;
{
    char *p;
    p = _fnext[s];
    if (p == _fend[s]) {
        if (_fflag[s] & FEND)
            return -1;
        if (_fxfer(s, 33)) {
            _fflag[s] = _fflag[s] | FEND;
            return -1;
        }
        _frecno[s]++;
        p = p - 128;
    }
    _fnext[s] = p + take;
    return *p & 255;
}

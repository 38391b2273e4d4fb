#include files.h

/* _fgetb(s, take): the next byte (0 to 255) of the file in slot s, read
   as it is in the records, or -1 at the end of its last record. The byte
   is passed over when take is 1 and stays the next one when take is 0. */
_fgetb(s, take)
int s, take;
{
    int c;
    if (_fpos[s] == 128) {
        if (_fflag[s] & FEND)
            return -1;
        if (_fxfer(s, 33)) {
            _fflag[s] = _fflag[s] | FEND;
            return -1;
        }
        _frecno[s]++;
        _fpos[s] = 0;
    }
    c = _fbuf[s * 128 + _fpos[s]] & 255;
    if (take)
        _fpos[s]++;
    return c;
}

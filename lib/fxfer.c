#include files.h

/* _fxfer(s, fn): reads (fn 33) or writes (fn 34) record _frecno[s] of the
   file in slot s from or to its buffer, by record number (CP/M's random
   access). Gives what the BDOS gives: 0 when the record was transferred. */
_fxfer(s, fn)
int s, fn;
{
    char *fcb;
    fcb = _ffcb + s * 36;
    fcb[33] = _frecno[s];
    fcb[34] = _frecno[s] >> 8;
    fcb[35] = 0;
    bdos(26, _fend[s] - 128);
    return bdos(fn, fcb);
}

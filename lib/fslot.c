#include files.h

/* _fslot(h, mode): the slot of handle h when h is a file open with the
   mode bit mode (FREAD or FWRITE), else -1. */
_fslot(h, mode)
int h, mode;
{
    char *s;
    /* as an unsigned number, so that a handle below 2 is far too large */
    s = h - 2;
    if (s >= FMAX)
        return -1;
    if (_fmode[s] & mode)
        return s;
    return -1;
}

#include files.h

/* _fslot(h, mode): the slot of handle h when h is a file open with the
   mode bit mode (FREAD or FWRITE), else -1. */
_fslot(h, mode)
int h, mode;
{
    if (h < 2)
        return -1;
    if (h > FMAX + 1)
        return -1;
    h = h - 2;
    if (_fmode[h] & mode)
        return h;
    return -1;
}

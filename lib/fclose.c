#include files.h

/* fclose(h): closes the file of handle h. A file being written gets its
   last record, the bytes after the last one written being Ctrl-Z in a
   text file and 0 in a binary one, and its directory entry. Gives 0, or
   -1 when h is no open file or a record or the directory entry could not
   be written (a full disk or directory): then the end of what was written
   is lost. The handle is free afterwards in every case. fclose(0) and
   fclose(1), the console, give 0 and do nothing. */
fclose(h)
int h;
{
    int s, pad, r;
    if (h == 0)
        return 0;
    if (h == 1)
        return 0;
    s = _fslot(h, FREAD | FWRITE);
    if (s < 0)
        return -1;
    r = 0;
    if (_fmode[s] & FWRITE) {
        pad = 26;
        if (_fmode[s] & FBIN)
            pad = 0;
        while (_fnext[s] != _fend[s] - 128)
            if (_fputb(s, pad) < 0)
                break;
        if (_fflag[s] & FERR)
            r = -1;
        if (bdos(16, _ffcb + s * 36) == 255)
            r = -1;
    }
    _fmode[s] = 0;
    return r;
}

/* rename(old, new): gives the file old the name new, on the same drive.
   Gives 0, or -1 when either is no CP/M name, they name two drives, old
   is not there, or a file new is there already. */
rename(old, new)
char *old, *new;
{
    char fcb[36], to[36];
    int i;
    if (_fname(fcb, old))
        return -1;
    if (_fname(to, new))
        return -1;
    /* a name without a drive is on the current one */
    if (to[0])
        if (fcb[0] == 0)
            fcb[0] = bdos(25, 0) + 1;
    if (to[0])
        if (to[0] != fcb[0])
            return -1;
    to[0] = fcb[0];
    if (bdos(15, to) != 255)
        return -1;
    i = 0;
    while (i < 12) {
        fcb[16 + i] = to[i];
        i++;
    }
    if (bdos(23, fcb) == 255)
        return -1;
    return 0;
}

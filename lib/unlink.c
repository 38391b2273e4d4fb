/* unlink(name): deletes the file name. Gives 0, or -1 when name is no
   CP/M name or no such file is there. The name may not hold ? or *, so
   that one call deletes one file. */
unlink(name)
char *name;
{
    char fcb[36];
    if (_fname(fcb, name))
        return -1;
    if (bdos(19, fcb) == 255)
        return -1;
    return 0;
}

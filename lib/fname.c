/* _fname(fcb, name): fills the 36 bytes of a CP/M file control block at
   fcb for the file name: an optional drive letter and a colon (A: to P:),
   a name of 1 to 8 characters, and an optional dot and type of up to 3
   characters, upper-cased and filled with blanks. The name and the type
   are made of letters, digits and the signs  ! # $ % & ' ( ) + - @ ^ ` {
   } ~ . Gives 0, or -1 when name is no such CP/M name: an empty or too
   long name or type, a drive other than A: to P:, or any other character
   (a blank, a wildcard ? or *, < > , ; : = [ ] _ and the like). */
_fname(fcb, name)
char *fcb, *name;
{
    int i, n, c;
    i = 0;
    while (i < 36)
        fcb[i++] = 0;
    i = 1;
    while (i < 12)
        fcb[i++] = ' ';
    if (name[0])
        if (name[1] == ':') {
            c = toupper(name[0]);
            if (c < 'A')
                return -1;
            if (c > 'P')
                return -1;
            fcb[0] = c - 'A' + 1;
            name = name + 2;
        }
    n = 0;
    while (1) {
        c = *name;
        if (c == 0)
            break;
        if (c == '.')
            break;
        if (_fbadch(c))
            return -1;
        if (n == 8)
            return -1;
        fcb[1 + n++] = toupper(c);
        name++;
    }
    if (n == 0)
        return -1;
    if (*name == '.') {
        name++;
        n = 0;
        while (*name) {
            c = *name;
            if (_fbadch(c))
                return -1;
            if (n == 3)
                return -1;
            fcb[9 + n++] = toupper(c);
            name++;
        }
    }
    return 0;
}

/* 1 when c may not stand in a CP/M file name */
_fbadch(c)
int c;
{
    if (isalnum(c))
        return 0;
    if (strchr("!#$%&'()+-@^`{}~", c))
        return 0;
    return 1;
}

/* strcmp(a, b): compares two strings byte by byte, the bytes taken as
   0 to 255. Gives 0 when they are equal, a negative number when a comes
   first, a positive one when b does (the difference of the first two
   bytes that differ). */
strcmp(a, b)
char *a, *b;
{
    while (*a == *b) {
        if (*a == 0)
            return 0;
        a++;
        b++;
    }
    return (*a & 255) - (*b & 255);
}

/* malloc(n): C's name for alloc(n), a block of n bytes (1 to 65535) or 0
   when none fits; free gives it back. */
malloc(n)
char *n;
{
    return alloc(n);
}

/* abs(n): the magnitude of n. abs(-32768) is -32768, the same bits as
   the unsigned 32768 that putudec and utoa write. */
abs(n)
int n;
{
    if (n < 0)
        return -n;
    return n;
}

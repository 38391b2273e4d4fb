/* putdec(n): writes n as a signed decimal number: -32768 to 32767.
   Gives the number of characters written. */
putdec(n)
int n;
{
    if (n < 0) {
        putchar('-');
        /* -n as unsigned is right even for -32768 */
        return putudec(-n) + 1;
    }
    return putudec(n);
}

/* Writes every byte value from 0 to 255 with putchar, which must give each
   back; the status is the number of values it did not give back. */
main()
{
    int i, bad;
    i = 0;
    bad = 0;
    while (i < 256) {
        if (putchar(i) != i)
            bad++;
        i++;
    }
    return bad;
}

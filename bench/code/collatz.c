/* Collatz chains: for every start from 1 to 440, the number of steps
   (n / 2 when n is even, 3n + 1 when odd) down to 1, eight times over (no
   chain from these starts passes 32767); writes the start with the longest
   chain and its length. */
steps(n)
int n;
{
    int count;
    count = 0;
    while (n != 1) {
        if (n & 1)
            n = 3 * n + 1;
        else
            n = n / 2;
        count++;
    }
    return count;
}

printn(n)
int n;
{
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

main()
{
    int round, start, best, longest, s;
    round = 0;
    while (round < 8) {
        best = 1;
        longest = 0;
        start = 1;
        while (start <= 440) {
            s = steps(start);
            if (s > longest) {
                longest = s;
                best = start;
            }
            start++;
        }
        round++;
    }
    printn(best);
    putchar(' ');
    printn(longest);
    putchar(10);
    return 0;
}

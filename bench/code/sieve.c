/* The primes below 8000 by the sieve of Eratosthenes, five times over;
   writes how many there are. */
#define SIZE 8000
char flags[SIZE];

main()
{
    int round, i, j, count;
    round = 0;
    while (round < 5) {
        i = 0;
        while (i < SIZE) {
            flags[i] = 1;
            i++;
        }
        count = 0;
        i = 2;
        while (i < SIZE) {
            if (flags[i]) {
                count++;
                j = i + i;
                while (j < SIZE) {
                    flags[j] = 0;
                    j = j + i;
                }
            }
            i++;
        }
        round++;
    }
    printn(count);
    putchar(10);
    return 0;
}

printn(n)
int n;
{
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

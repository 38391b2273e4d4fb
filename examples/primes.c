/* primes.c: the primes below 1000 by the sieve of Eratosthenes, ten to a
   line, and how many there are. */
#define LIMIT 1000
#define PERLINE 10
char composite[LIMIT];

puts(s)
char *s;
{
    while (*s) {
        putchar(*s);
        s++;
    }
}

printn(n)
int n;
{
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

/* n right-aligned in a field of four characters. */
print4(n)
int n;
{
    if (n < 1000)
        putchar(' ');
    if (n < 100)
        putchar(' ');
    if (n < 10)
        putchar(' ');
    printn(n);
}

main()
{
    int i, j, count;
    i = 2;
    while (i * i < LIMIT) {
        if (composite[i] == 0) {
            j = i * i;
            while (j < LIMIT) {
                composite[j] = 1;
                j = j + i;
            }
        }
        i++;
    }
    count = 0;
    i = 2;
    while (i < LIMIT) {
        if (composite[i] == 0) {
            print4(i);
            count++;
            if (count % PERLINE == 0)
                putchar(10);
        }
        i++;
    }
    if (count % PERLINE)
        putchar(10);
    printn(count);
    puts(" primes");
    putchar(10);
    return 0;
}

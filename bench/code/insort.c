/* Insertion sort of 300 numbers from a linear congruential generator,
   three times over (each time from the same numbers); writes the first,
   middle and last number and whether the array is in order. */
#define COUNT 300
int numbers[COUNT];
int seed;

fill()
{
    int i;
    seed = 1;
    i = 0;
    while (i < COUNT) {
        seed = seed * 25173 + 13849;
        numbers[i] = seed & 32767;
        i++;
    }
}

sort(v, n)
int *v;
int n;
{
    int i, j, x;
    i = 1;
    while (i < n) {
        x = v[i];
        j = i - 1;
        while (j >= 0) {
            if (v[j] <= x)
                break;
            v[j + 1] = v[j];
            j--;
        }
        v[j + 1] = x;
        i++;
    }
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
    int round, i, ordered;
    round = 0;
    while (round < 3) {
        fill();
        sort(numbers, COUNT);
        round++;
    }
    ordered = 1;
    i = 1;
    while (i < COUNT) {
        if (numbers[i - 1] > numbers[i])
            ordered = 0;
        i++;
    }
    printn(numbers[0]);
    putchar(' ');
    printn(numbers[COUNT / 2]);
    putchar(' ');
    printn(numbers[COUNT - 1]);
    putchar(' ');
    if (ordered)
        putchar('y');
    else
        putchar('n');
    putchar(10);
    return 0;
}

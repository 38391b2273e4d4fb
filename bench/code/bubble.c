/* Bubble sort of 200 numbers from a linear congruential generator; writes
   the first, middle and last number and whether the array is in order. */
#define COUNT 200
int numbers[COUNT];
int seed;

next()
{
    seed = seed * 25173 + 13849;
    return seed & 32767;
}

main()
{
    int i, j, t, swapped, ordered;
    seed = 1;
    i = 0;
    while (i < COUNT) {
        numbers[i] = next();
        i++;
    }
    i = COUNT - 1;
    swapped = 1;
    while (swapped) {
        swapped = 0;
        j = 0;
        while (j < i) {
            if (numbers[j] > numbers[j + 1]) {
                t = numbers[j];
                numbers[j] = numbers[j + 1];
                numbers[j + 1] = t;
                swapped = 1;
            }
            j++;
        }
        i--;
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
    printn(ordered);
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

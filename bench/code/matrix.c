/* Products of 12 x 12 matrices of ints: B = A * A, then C = B * A, ten
   times over; writes the trace of C and the sum of its first row (modulo
   2^16). */
#define N 12
int a[144];
int b[144];
int c[144];

multiply(x, y, z)
int *x, *y, *z;
{
    int i, j, k, sum;
    i = 0;
    while (i < N) {
        j = 0;
        while (j < N) {
            sum = 0;
            k = 0;
            while (k < N) {
                sum = sum + x[i * N + k] * y[k * N + j];
                k++;
            }
            z[i * N + j] = sum;
            j++;
        }
        i++;
    }
}

printn(n)
int n;
{
    if (n < 0) {
        putchar('-');
        n = -n;
    }
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

main()
{
    int i, round, trace, row;
    i = 0;
    while (i < 144) {
        a[i] = (i * 7 + 3) % 11 - 5;
        i++;
    }
    round = 0;
    while (round < 10) {
        multiply(a, a, b);
        multiply(b, a, c);
        round++;
    }
    trace = 0;
    row = 0;
    i = 0;
    while (i < N) {
        trace = trace + c[i * N + i];
        row = row + c[i];
        i++;
    }
    printn(trace);
    putchar(' ');
    printn(row);
    putchar(10);
    return 0;
}

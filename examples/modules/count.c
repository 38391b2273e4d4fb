/* count.c: the second module of the counter. */
#include count.h

count(n)
int n;
{
    while (n > 0) {
        total = total + n;
        n--;
    }
}

put_number(n)
int n;
{
    if (n >= 10) put_number(n / 10);
    putchar(n % 10 + '0');
}

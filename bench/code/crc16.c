/* CRC-16 (the CCITT polynomial 1021H, starting from 0FFFFH, bit by bit)
   of a 2000-byte message made by a linear congruential generator, and of
   "123456789"; writes both in hexadecimal. */
#define SIZE 2000
char message[SIZE];
int seed;

crc(p, n)
char *p;
int n;
{
    int value, bit;
    value = -1;
    while (n > 0) {
        value = value ^ ((*p & 255) << 8);
        bit = 0;
        while (bit < 8) {
            if (value < 0)
                value = (value << 1) ^ 4129;
            else
                value = value << 1;
            bit++;
        }
        p++;
        n--;
    }
    return value;
}

printx(n)
int n;
{
    int shift, digit;
    shift = 12;
    while (shift >= 0) {
        digit = (n >> shift) & 15;
        if (digit < 10)
            putchar('0' + digit);
        else
            putchar('A' + digit - 10);
        shift = shift - 4;
    }
}

main()
{
    int i;
    seed = 7;
    i = 0;
    while (i < SIZE) {
        seed = seed * 25173 + 13849;
        message[i] = seed >> 7;
        i++;
    }
    printx(crc(message, SIZE));
    putchar(' ');
    printx(crc("123456789", 9));
    putchar(10);
    return 0;
}

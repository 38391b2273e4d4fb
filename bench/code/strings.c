/* String copy and compare, written out as loops over pointers: a table of
   words is copied into a buffer and compared with every other word, 40
   times; writes the number of comparisons that found the first word
   smaller. */
int words[12];  /* the addresses of the words */
char buffer[64];

copy(to, from)
char *to, *from;
{
    while (*from) {
        *to = *from;
        to++;
        from++;
    }
    *to = 0;
}

compare(a, b)
char *a, *b;
{
    while (*a == *b) {
        if (*a == 0)
            return 0;
        a++;
        b++;
    }
    return *a - *b;
}

main()
{
    int round, i, j, smaller;
    words[0] = "banana";
    words[1] = "apple";
    words[2] = "cherry";
    words[3] = "applesauce";
    words[4] = "blueberry";
    words[5] = "blackberry";
    words[6] = "date";
    words[7] = "elderberry";
    words[8] = "fig";
    words[9] = "grape";
    words[10] = "grapefruit";
    words[11] = "honeydew";
    smaller = 0;
    round = 0;
    while (round < 40) {
        i = 0;
        while (i < 12) {
            copy(buffer, words[i]);
            j = 0;
            while (j < 12) {
                if (compare(buffer, words[j]) < 0)
                    smaller++;
                j++;
            }
            i++;
        }
        round++;
    }
    printn(smaller);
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

/* String copy and compare, written out as loops over pointers: a table of
   words is copied into a buffer and compared with every other word, 40
   times; writes the number of comparisons that found the first word
   smaller. */
char table[120];  /* the words, one after the other */
int words[12];    /* where each word starts in the table */
int count;        /* words in the table */
int filled;       /* bytes of the table taken */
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

/* The word goes to the end of the table. */
add(word)
char *word;
{
    words[count] = filled;
    count++;
    copy(table + filled, word);
    while (*word) {
        filled++;
        word++;
    }
    filled++;
}

main()
{
    int round, i, j, smaller;
    count = 0;
    filled = 0;
    add("banana");
    add("apple");
    add("cherry");
    add("applesauce");
    add("blueberry");
    add("blackberry");
    add("date");
    add("elderberry");
    add("fig");
    add("grape");
    add("grapefruit");
    add("honeydew");
    smaller = 0;
    round = 0;
    while (round < 40) {
        i = 0;
        while (i < 12) {
            copy(buffer, table + words[i]);
            j = 0;
            while (j < 12) {
                if (compare(buffer, table + words[j]) < 0)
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

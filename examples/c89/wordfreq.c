/* wordfreq: counts the words of its input (letters and apostrophes, taken
   in small letters) in a hash table of chained nodes, then prints them
   with their counts, the most frequent first (words of one count in the
   order of the alphabet). A C89 program:
       qcc -std=c89 -o WORDFREQ.COM wordfreq.c */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

#define BUCKETS 61
#define WORD_MAX 24

typedef struct word Word;
struct word {
    char *text;
    unsigned count;
    Word *next;         /* the next word of the same bucket */
};

typedef int (*Order)(const Word *, const Word *);

static Word *table[BUCKETS];
static unsigned distinct, total;

static unsigned hash(const char *s)
{
    unsigned h = 0;
    while (*s)
        h = (h << 3) + (h >> 13) + (unsigned char) *s++;
    return h % BUCKETS;
}

/* The node of text, made (with a count of 0) when it is not there yet;
   the null pointer when memory is full. */
static Word *lookup(char *text)
{
    Word **chain = &table[hash(text)];
    Word *w;
    for (w = *chain; w != NULL; w = w->next)
        if (strcmp(w->text, text) == 0)
            return w;
    w = malloc(sizeof *w);
    if (w == NULL)
        return NULL;
    w->text = malloc(strlen(text) + 1);
    if (w->text == NULL) {
        free(w);
        return NULL;
    }
    strcpy(w->text, text);
    w->count = 0;
    w->next = *chain;
    *chain = w;
    distinct++;
    return w;
}

/* The next word of the input into buf, cut to WORD_MAX - 1 letters;
   0 at the end of the input. */
static int read_word(char *buf)
{
    int c, n = 0;
    while ((c = getchar()) != EOF && !isalpha(c))
        ;
    while (c != EOF && (isalpha(c) || c == '\'')) {
        if (n < WORD_MAX - 1)
            buf[n++] = tolower(c);
        c = getchar();
    }
    buf[n] = '\0';
    return n;
}

static int by_count(const Word *a, const Word *b)
{
    if (a->count != b->count)
        return a->count > b->count ? -1 : 1;
    return strcmp(a->text, b->text);
}

/* Shell's sort of v[0..n-1] by the order given. */
static void sort(Word **v, unsigned n, Order before)
{
    unsigned gap, i, j;
    Word *t;
    for (gap = n / 2; gap > 0; gap /= 2)
        for (i = gap; i < n; i++)
            for (j = i; j >= gap && before(v[j], v[j - gap]) < 0; j -= gap) {
                t = v[j];
                v[j] = v[j - gap];
                v[j - gap] = t;
            }
}

static void print_unsigned(unsigned n, int width)
{
    char digits[6];
    int k = 0;
    do {
        digits[k++] = (char) ('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (width-- > k)
        putchar(' ');
    while (k > 0)
        putchar(digits[--k]);
}

int main(void)
{
    char buf[WORD_MAX];
    Word **all, *w;
    unsigned i, n = 0;
    while (read_word(buf)) {
        w = lookup(buf);
        if (w == NULL) {
            fputs("wordfreq: out of memory\n", stdout);
            return 1;
        }
        w->count++;
        total++;
    }
    all = malloc(distinct * sizeof *all + 1);
    if (all == NULL) {
        fputs("wordfreq: out of memory\n", stdout);
        return 1;
    }
    for (i = 0; i < BUCKETS; i++)
        for (w = table[i]; w != NULL; w = w->next)
            all[n++] = w;
    sort(all, n, by_count);
    for (i = 0; i < n; i++) {
        print_unsigned(all[i]->count, 5);
        putchar(' ');
        fputs(all[i]->text, stdout);
        putchar('\n');
    }
    print_unsigned(total, 0);
    fputs(" words, ", stdout);
    print_unsigned(distinct, 0);
    fputs(" different\n", stdout);
    return 0;
}

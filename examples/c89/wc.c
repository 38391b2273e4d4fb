/* wc: counts the lines, words and characters of its input, and the
   letters, digits and blanks among them. A C89 program:
       qcc -std=c89 -o WC.COM wc.c */
#include <stdio.h>

#define IN_WORD 1
#define OUTSIDE 0

static const char *labels[] = {"lines", "words", "chars", "letters", "digits", "blanks"};
static unsigned counts[6];

static void print_unsigned(unsigned n);
static void print_line(const char *label, unsigned n);

int main(void)
{
    int c, state = OUTSIDE, k;
    while ((c = getchar()) != EOF) {
        counts[2]++;
        switch (c) {
        case '\n':
            counts[0]++;
            /* fall through: a line end is a blank too */
        case ' ':
        case '\t':
            counts[5]++;
            state = OUTSIDE;
            break;
        default:
            if (state == OUTSIDE) {
                state = IN_WORD;
                counts[1]++;
            }
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                counts[3]++;
            else if (c >= '0' && c <= '9')
                counts[4]++;
        }
    }
    for (k = 0; k < (int) (sizeof counts / sizeof counts[0]); k++)
        print_line(labels[k], counts[k]);
    return counts[0] > 0 ? 0 : 1;
}

static void print_unsigned(unsigned n)
{
    if (n >= 10)
        print_unsigned(n / 10);
    putchar('0' + n % 10);
}

static void print_line(const char *label, unsigned n)
{
    while (*label)
        putchar(*label++);
    putchar(' ');
    print_unsigned(n);
    putchar('\n');
}

/* edit: a small line editor for a text file named on the command line
   (EDIT NOTES.TXT). It reads the file (or starts a new one) and then
   takes commands from its input, one a line; N and M are line numbers,
   from 1, and "$" is the last line:
       p [N[,M]]       print lines, with their numbers (all of them)
       a [N]           append the lines that follow after line N (the
                       last), up to a line holding only "."
       i N             insert the lines that follow before line N
       d N[,M]         delete lines
       s N/OLD/NEW/    replace the first OLD of line N with NEW
       w               write the file back
       q               quit (a second q quits with changes not written)
   A C89 program:
       qcc -std=c89 -o EDIT.COM edit.c */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define LINES_MAX 400
#define LENGTH_MAX 128

static char *lines[LINES_MAX];
static int count;
static int changed;
static const char *file_name;

static void say(const char *text)
{
    fputs((char *) text, stdout);
}

static void say_number(int n)
{
    char digits[6];
    int k = 0;
    do {
        digits[k++] = (char) ('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0)
        putchar(digits[--k]);
}

/* "N lines" (or "1 line") and what follows. */
static void say_lines(int n, const char *rest)
{
    say_number(n);
    say(n == 1 ? " line" : " lines");
    say(rest);
}

/* Reads a line of at most LENGTH_MAX - 1 characters into buf, without its
   line end (the rest of a longer one is dropped); 0 at the end of the
   input. */
static int read_line(char *buf, FILE *from)
{
    char *end;
    int c;
    if (fgets(buf, LENGTH_MAX, from) == NULL)
        return 0;
    end = strchr(buf, '\n');
    if (end != NULL)
        *end = '\0';
    else
        while ((c = getc(from)) != EOF && c != '\n')
            ;
    return 1;
}

/* A copy of text in memory of its own; the null pointer when memory is
   full. */
static char *copy(const char *text)
{
    char *p = malloc(strlen((char *) text) + 1);
    if (p != NULL)
        strcpy(p, (char *) text);
    return p;
}

/* Puts a copy of text in as line at + 1 (0 makes it the first); 0 when
   there is no room. */
static int insert(int at, const char *text)
{
    char *p;
    int k;
    if (count == LINES_MAX || (p = copy(text)) == NULL) {
        say("no room for more lines\n");
        return 0;
    }
    for (k = count; k > at; k--)
        lines[k] = lines[k - 1];
    lines[at] = p;
    count++;
    changed = 1;
    return 1;
}

static void delete_lines(int first, int last)
{
    int k, n = last - first + 1;
    for (k = first; k <= last; k++)
        free(lines[k - 1]);
    for (k = last; k < count; k++)
        lines[k - n] = lines[k];
    count -= n;
    changed = 1;
}

/* A line number at *p (a number or "$"), moved past; -1 when none. */
static int number(const char **p)
{
    int n = 0;
    while (**p == ' ')
        (*p)++;
    if (**p == '$') {
        (*p)++;
        return count;
    }
    if (**p < '0' || **p > '9')
        return -1;
    while (**p >= '0' && **p <= '9') {
        if (n < 1000)
            n = n * 10 + (**p - '0');
        (*p)++;
    }
    return n;
}

/* The range N[,M] at p into *first and *last, else the given default
   (which may be none: 0 and -1); 0 for a range of lines that are not
   there. */
static int range(const char **p, int *first, int *last, int from, int to)
{
    *first = number(p);
    if (*first < 0) {
        *first = from;
        *last = to;
    } else if (**p == ',') {
        (*p)++;
        *last = number(p);
    } else {
        *last = *first;
    }
    return *first >= 1 && *first <= *last && *last <= count;
}

static void print_lines(int first, int last)
{
    int k;
    for (k = first; k <= last; k++) {
        say_number(k);
        putchar('\t');
        say(lines[k - 1]);
        putchar('\n');
    }
}

/* Takes lines of the input up to "." and puts them in after line at. */
static void take_lines(int at)
{
    char buf[LENGTH_MAX];
    while (read_line(buf, stdin) && strcmp(buf, ".") != 0)
        if (insert(at, buf))
            at++;
}

/* Whether the n characters at a are those at b. */
static int same(const char *a, const char *b, int n)
{
    while (n > 0 && *a == *b) {
        a++;
        b++;
        n--;
    }
    return n == 0;
}

/* The first place of part in text, or the null pointer. */
static char *find(char *text, const char *part)
{
    int n = strlen((char *) part);
    for (; *text != '\0'; text++)
        if (same(text, part, n))
            return text;
    return NULL;
}

/* s N/OLD/NEW/: the text after N is cut at its slashes in place. */
static void substitute(const char *p)
{
    char *old, *new, *end, *found, *line, buf[2 * LENGTH_MAX];
    int n = number(&p);
    if (n < 1 || n > count || *p != '/') {
        say("? s N/OLD/NEW/\n");
        return;
    }
    strcpy(buf, (char *) p + 1);
    old = buf;
    new = strchr(old, '/');
    if (new == NULL || (end = strchr(new + 1, '/')) == NULL || new == old) {
        say("? s N/OLD/NEW/\n");
        return;
    }
    *new++ = '\0';
    *end = '\0';
    found = find(lines[n - 1], old);
    if (found == NULL) {
        say("? not found\n");
        return;
    }
    if (strlen(lines[n - 1]) - strlen(old) + strlen(new) >= LENGTH_MAX) {
        say("? line too long\n");
        return;
    }
    line = malloc(LENGTH_MAX);
    if (line == NULL) {
        say("no room for more lines\n");
        return;
    }
    *found = '\0';
    strcpy(line, lines[n - 1]);
    strcat(line, new);
    strcat(line, found + strlen(old));
    free(lines[n - 1]);
    lines[n - 1] = line;
    changed = 1;
    print_lines(n, n);
}

static void read_file(void)
{
    char buf[LENGTH_MAX];
    FILE *f = fopen((char *) file_name, "r");
    if (f == NULL) {
        say("new file\n");
        return;
    }
    while (read_line(buf, f) && insert(count, buf))
        ;
    fclose(f);
    changed = 0;
    say_lines(count, "\n");
}

static void write_file(void)
{
    int k, failed;
    FILE *f = fopen((char *) file_name, "w");
    if (f == NULL) {
        say("? cannot write the file\n");
        return;
    }
    for (k = 0; k < count; k++) {
        fputs(lines[k], f);
        putc('\n', f);
    }
    failed = fclose(f) != 0;
    if (failed) {
        say("? the disk is full\n");
        return;
    }
    changed = 0;
    say_lines(count, " written\n");
}

/* Carries out one command; 0 for the one that ends the program. */
static int command(const char *line, int *warned)
{
    const char *p = line + 1;
    int first, last, was_warned = *warned;
    *warned = 0;
    switch (line[0]) {
    case 'p':
        if (count == 0 && number(&p) < 0)
            return 1;
        p = line + 1;
        if (range(&p, &first, &last, 1, count))
            print_lines(first, last);
        else
            say("? no such lines\n");
        return 1;
    case 'a':
        first = number(&p);
        if (first < 0)
            first = count;
        if (first > count)
            say("? no such line\n");
        else
            take_lines(first);
        return 1;
    case 'i':
        first = number(&p);
        if (first < 1 || first > count + 1)
            say("? no such line\n");
        else
            take_lines(first - 1);
        return 1;
    case 'd':
        if (range(&p, &first, &last, 0, -1))
            delete_lines(first, last);
        else
            say("? no such lines\n");
        return 1;
    case 's':
        substitute(p);
        return 1;
    case 'w':
        write_file();
        return 1;
    case 'q':
        if (!changed || was_warned)
            return 0;
        say("? changes not written (q again quits)\n");
        *warned = 1;
        return 1;
    case '\0':
        return 1;
    }
    say("? unknown command\n");
    return 1;
}

int main(int argc, char **argv)
{
    char buf[LENGTH_MAX];
    int warned = 0;
    if (argc != 2) {
        say("usage: edit FILE\n");
        return 2;
    }
    file_name = argv[1];
    read_file();
    while (read_line(buf, stdin))
        if (!command(buf, &warned))
            break;
    return 0;
}

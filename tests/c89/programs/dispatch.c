/* Functions through pointers: a table of them, a struct member that is
   one, one returned by a function, called as f(x) and (*f)(x); and the
   library's qsort and bsearch with comparison functions on ints, strings
   and structs by a key. */
#include <stdlib.h>
#include <string.h>

void show(const char *name, int value);
void print_str(const char *s);

typedef int (*binary)(int, int);

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int first(int a, int b) { (void) b; return a; }

/* The order matters: pick and main select functions by index, so index 2 must stay mul for the
   results of f and pick(6). */
static binary table[] = {add, sub, mul, first};

struct command { const char *name; int (*run)(int, int); };
static struct command commands[] = {{"add", add}, {"sub", sub}, {"mul", mul}};

/* Stops at the first difference or at the end of a. The last comparison is true only if both
   strings ended together, so "ad" and "add" differ. */
static int same(const char *a, const char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

/* The command's function, or 0. */
static binary lookup(const char *name)
{
    int k;
    for (k = 0; k < (int) (sizeof commands / sizeof commands[0]); k++)
        if (same(commands[k].name, name))
            return commands[k].run;
    return 0;
}

/* A function taking an int and returning a pointer to a function of two ints. The mask keeps the
   index within the four entries: pick(6) gives entry 2, mul. */
static int (*pick(int k))(int, int) { return table[k & 3]; }

static int dispatch(const char *name, int a, int b)
{
    binary f = lookup(name);
    /* A name that is not in commands gives a null pointer, which must be caught before the call;
       "div" therefore returns -1. */
    if (f == 0)
        return -1;
    return f(a, b);
}

struct entry { int key; char tag; };

/* Compares instead of subtracting, because x - y can overflow a 16-bit int, as with 32767 and
   -32768, and give the wrong sign. */
static int by_int(const void *a, const void *b)
{
    int x = *(const int *) a, y = *(const int *) b;
    return x < y ? -1 : x > y;
}

/* The array's elements are char pointers, so each argument points to a pointer and must be
   dereferenced once before strcmp. */
static int by_string(const void *a, const void *b)
{
    return strcmp(*(char *const *) a, *(char *const *) b);
}

/* Only key takes part in the order, so a search key needs no tag. */
static int by_key(const void *a, const void *b)
{
    const struct entry *x = a, *y = b;
    return x->key < y->key ? -1 : x->key > y->key;
}

static void show_ints(const char *name, const int *v, int n)
{
    int k;
    print_str(name);
    for (k = 0; k < n; k++) {
        print_str(" ");
        show("", v[k]);
    }
}

/* The index of key in v, or -1. The n elements must already be sorted in by_int's order; with
   duplicates, any of the equal elements may be the one found. */
static int found(const int *v, int n, int key)
{
    const int *hit = bsearch(&key, v, n, sizeof v[0], by_int);
    return hit == 0 ? -1 : (int) (hit - v);
}

int main(void)
{
    int values[10] = {5, -3, 9, 0, 32767, -32768, 5, 1, 2, 5};
    int sorted[6] = {1, 2, 3, 4, 5, 6};
    int reversed[5] = {50, 40, 30, 20, 10};
    int one[1] = {7};
    char *fruit[5] = {"pear", "apple", "fig", "kiwi", "date"};
    struct entry entries[5] = {{30, 'c'}, {10, 'a'}, {50, 'e'}, {20, 'b'}, {40, 'd'}};
    struct entry key, *hit;
    binary f = table[2];
    int k;

    /* Each entry is called in both forms: add gives 17 + 2, sub 7 + 0, mul 60 + 1 and first 12 +
       1. */
    for (k = 0; k < 4; k++)
        show("table", table[k](12, 5) + (*table[k])(1, 1));
    show("f", f(6, 7) + (*f)(2, 3));
    show("pick", pick(1)(10, 4) * 100 + (*pick(6))(3, 3));
    show("dispatch add", dispatch("add", 2, 3));
    show("dispatch mul", dispatch("mul", 4, 5));
    show("dispatch none", dispatch("div", 1, 1));
    show("member call", commands[1].run(9, 4) + (*commands[0].run)(1, 2));

    qsort(values, 10, sizeof values[0], by_int);
    show_ints("values", values, 10);
    qsort(sorted, 6, sizeof sorted[0], by_int);
    show_ints("sorted", sorted, 6);
    qsort(reversed, 5, sizeof reversed[0], by_int);
    show_ints("reversed", reversed, 5);
    /* Arrays of one element and of none leave nothing to reorder, so 7 must still be there. */
    qsort(one, 1, sizeof one[0], by_int);
    qsort(one, 0, sizeof one[0], by_int);
    show_ints("one", one, 1);
    qsort(fruit, 5, sizeof fruit[0], by_string);
    for (k = 0; k < 5; k++) {
        print_str(fruit[k]);
        print_str(" ");
    }
    print_str("\n");
    qsort(entries, 5, sizeof entries[0], by_key);
    for (k = 0; k < 5; k++)
        show("entry", entries[k].key + entries[k].tag);

    /* These searches rely on the qsort above: -32768 is now at index 0, 2 at index 4 and 32767 at
       index 9. */
    show("found -32768", found(values, 10, -32768));
    show("found 32767", found(values, 10, 32767));
    show("found 2", found(values, 10, 2));
    show("missing 3", found(values, 10, 3));
    show("missing below", found(values, 10, -32767 - 1 + 0) == 0);
    show("missing in none", found(values, 0, 5));
    key.key = 40;
    hit = bsearch(&key, entries, 5, sizeof entries[0], by_key);
    show("entry 40", hit != 0 ? hit->tag : 0);
    /* 45 falls between the keys 40 and 50, so the search ends with a null pointer. */
    key.key = 45;
    hit = bsearch(&key, entries, 5, sizeof entries[0], by_key);
    show("entry 45", hit == 0);
    return 0;
}

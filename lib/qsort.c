/* quindle: -std=c89 */
/* qsort(base, count, size, compare): sorts the count elements of size
   bytes at base in place, into the order compare gives. A heap sort: no
   recursion, so the stack stays small, and n log n comparisons at worst;
   elements that compare equal may change places. */
#include <stdlib.h>

static void swap(char *a, char *b, size_t size)
{
    char t;
    while (size != 0) {
        t = *a;
        *a++ = *b;
        *b++ = t;
        size--;
    }
}

/* Moves element root down the heap of the first n elements until neither
   of its children comes after it. root < n / 2 keeps 2 * root + 1 below n,
   so it never wraps round. */
static void sift(char *base, size_t root, size_t n, size_t size, int (*compare)(const void *, const void *))
{
    size_t child;
    while (root < n / 2) {
        child = 2 * root + 1;
        if (child + 1 < n && compare(base + child * size, base + (child + 1) * size) < 0)
            child++;
        if (compare(base + root * size, base + child * size) >= 0)
            return;
        swap(base + root * size, base + child * size, size);
        root = child;
    }
}

void qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *))
{
    char *b = base;
    size_t k;
    if (count < 2 || size == 0)
        return;
    for (k = count / 2; k > 0; k--)
        sift(b, k - 1, count, size, compare);
    for (k = count - 1; k > 0; k--) {
        swap(b, b + k * size, size);
        sift(b, 0, k, size, compare);
    }
}

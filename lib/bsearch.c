/* quindle: -std=c89 */
/* bsearch(key, base, count, size, compare): an element of the count
   elements of size bytes at base, sorted in the order compare gives, that
   compares equal to key (compare(key, element) == 0), or the null pointer
   when none does. */
#include <stdlib.h>

void *bsearch(const void *key, const void *base, size_t count, size_t size,
              int (*compare)(const void *, const void *))
{
    const char *b = base;
    const char *p;
    size_t low = 0;
    size_t high = count;
    size_t middle;
    int c;
    while (low < high) {
        middle = low + (high - low) / 2;
        p = b + middle * size;
        c = compare(key, p);
        if (c == 0)
            return (void *) p;
        if (c < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return NULL;
}

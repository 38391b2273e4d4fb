#include heap.h

/* The bytes kept free between the top of the heap and the stack pointer
   of the call of alloc, for the stack that is still to grow. */
#define MARGIN 1024

/* alloc(n): a block of n bytes (1 to 65535, taken unsigned) and gives its
   address, or 0 when n is 0 or no such block fits. The bytes are not
   cleared. The first free block large enough is taken (split when the
   rest can serve another block); when none is, the heap grows, as long
   as MARGIN bytes stay below the stack pointer. */
alloc(n)
char *n;
{
    char *size, *have, *top, *limit, *cb;
    int *b, *prev, *rest;
    if (n == 0)
        return 0;
    /* the size of the block: n plus the size word, even, at least 4 */
    if (n > 65532)
        return 0;
    size = n + 3;
    size = size & -2;
    if (_htop == 0) {
        _hbase = _eop();
        _htop = _hbase;
    }
    prev = 0;
    b = _hfree;
    while (b) {
        have = *b;
        if (have >= size) {
            if (have - size >= 4) {
                /* the rest stays free, in b's place in the chain */
                cb = b;
                rest = cb + size;
                *rest = have - size;
                rest[1] = b[1];
                *b = size;
            } else
                rest = b[1];
            if (prev)
                prev[1] = rest;
            else
                _hfree = rest;
            *b = *b | 1;
            return b + 1;
        }
        prev = b;
        b = b[1];
    }
    /* a new block at the top, when it leaves the margin free */
    top = _htop + size;
    if (top < _htop)
        return 0;
    limit = _sp();
    if (limit < MARGIN)
        return 0;
    limit = limit - MARGIN;
    if (top > limit)
        return 0;
    b = _htop;
    *b = size | 1;
    _htop = top;
    return b + 1;
}

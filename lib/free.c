#include heap.h

/* free(p): gives back the block at p, which alloc gave. The block is
   joined with a free neighbour below or above it, and a free block at the
   top of the heap is given back to the stack. Gives 0; -1 (doing nothing)
   when p is no block in use: not in the heap, already free, or not an
   address that alloc gave (not just after a block's size word). free(0)
   does nothing and gives 0. */
free(p)
char *p;
{
    int *b, *prev, *next, *pp;
    char *end, *cb, *size;
    if (p == 0)
        return 0;
    if (p < _hbase + 2)
        return -1;
    if (p >= _htop)
        return -1;
    cb = p - 2;
    /* cb must be where a block begins: the blocks are walked from the
       heap's start, as a word inside a block may look like a size word */
    end = _hbase;
    while (end < cb) {
        b = end;
        end = end + (*b & -2);
    }
    if (end != cb)
        return -1;
    b = cb;
    size = *b;
    if ((size & 1) == 0)
        return -1;
    size = size - 1;
    end = cb + size;
    if (size < 4)
        return -1;
    if (end > _htop)
        return -1;
    if (end < cb)
        return -1;
    /* the free blocks around b: prev below it, next above it */
    pp = 0;
    prev = 0;
    next = _hfree;
    while (next) {
        if (next > b)
            break;
        if (next == b)
            return -1;
        pp = prev;
        prev = next;
        next = next[1];
    }
    *b = size;
    b[1] = next;
    if (prev)
        prev[1] = b;
    else
        _hfree = b;
    /* joined with the block above */
    if (end == next) {
        *b = size + *next;
        b[1] = next[1];
    }
    /* joined with the block below */
    if (prev) {
        cb = prev;
        if (cb + *prev == b) {
            *prev = *prev + *b;
            prev[1] = b[1];
            b = prev;
            prev = pp;
        }
    }
    /* a free block that reaches the top goes back to the stack */
    cb = b;
    size = *b;
    if (cb + size == _htop) {
        _htop = b;
        if (prev)
            prev[1] = 0;
        else
            _hfree = 0;
    }
    return 0;
}

int *blocks[80];

/* fills the n bytes at p with the byte v */
fill(p, n, v)
char *p;
int n, v;
{
    while (n--)
        *p++ = v;
}

/* 1 when the n bytes at p all hold v */
holds(p, n, v)
char *p;
int n, v;
{
    while (n--)
        if (*p++ != v)
            return 0;
    return 1;
}

/* frees blocks[i], blocks[i + 2] and so on below blocks[end]; gives 0,
   or -1 when free refused one of them */
freeall(i, end)
int i, end;
{
    int r;
    r = 0;
    while (i < end) {
        r = r | free(blocks[i]);
        i = i + 2;
    }
    return r;
}

/* alloc and free: sizes, splitting, growing until the margin below the
   stack, joining freed neighbours, and what free refuses. */
main()
{
    char *p, *q, *r, *s, *first;
    int k, n, i, ok1;

    ok(alloc(0), 0);
    ok(alloc(-1), 0);
    ok(alloc(-3), 0);
    ok(free(0), 0);

    /* a block is its size word and the bytes, rounded up to even */
    p = alloc(10);
    q = alloc(10);
    r = alloc(1);
    s = alloc(3);
    ok(p == 0, 0);
    ok(q - p, 12);
    ok(r - q, 12);
    ok(s - r, 4);
    fill(p, 10, 'p');
    fill(q, 10, 'q');
    fill(r, 1, 'r');
    fill(s, 3, 's');
    ok(holds(p, 10, 'p') & holds(q, 10, 'q') & holds(r, 1, 'r'), 1);

    /* what free refuses */
    ok(free(q + 1), -1);
    ok(free(q), 0);
    ok(free(q), -1);
    ok(free(p - 100), -1);
    ok(free(s + 1000), -1);
    /* an address inside a block, after a word that looks like a size */
    p[0] = 5;
    p[1] = 0;
    ok(free(p + 2), -1);
    p[0] = 13;
    ok(free(p + 2), -1);
    fill(p, 10, 'p');

    /* the freed block serves again, then a split one */
    ok(alloc(10) == q, 1);
    ok(free(q), 0);
    ok(alloc(4) == q, 1);
    ok(alloc(2) == q + 6, 1);
    ok(alloc(4) - s, 6);

    /* 1000 bytes at a time until no more fit */
    k = 0;
    while (k < 80) {
        blocks[k] = alloc(1000);
        if (blocks[k] == 0)
            break;
        fill(blocks[k], 1000, k);
        k++;
    }
    ok(k > 10, 1);
    ok(k < 80, 1);
    /* the margin: 1024 bytes at least, and less than one more block */
    p = blocks[k - 1];
    n = &k;
    n = n - (p + 1000);
    ok(n >= 1024, 1);
    ok(n < 1024 + 1100, 1);
    ok1 = 1;
    i = 0;
    while (i < k) {
        ok1 = ok1 & holds(blocks[i], 1000, i);
        i++;
    }
    ok(ok1, 1);

    /* every other block freed, then the rest but the last: each free
       joins the block with its free neighbours, so that all of them make
       one block again */
    first = blocks[0];
    ok(freeall(0, k - 1), 0);
    ok(alloc(1500), 0);
    ok(freeall(1, k - 1), 0);
    n = (k - 1) * 1002 - 2;
    ok(alloc(n) == first, 1);
    ok(alloc(1000), 0);
    ok(free(first), 0);
    /* the last block given back too: the heap shrinks to its first
       blocks, and the whole space serves again */
    ok(free(blocks[k - 1]), 0);
    ok(alloc(n + 1002) == first, 1);
    ok(alloc(1000), 0);
    return done();
}

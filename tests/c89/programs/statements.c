/* for, do, switch (a jump table and a compare chain), goto, continue in
   every loop, the empty statement, blocks that open with declarations. */
void print_str(const char *s);
void show(const char *name, int value);

/* The result indexes main's four counts, so each return must stay within 0 to 3. */
int classify(int c)
{
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
        return 1;
    case ' ':
        return 2;
    default:
        /* C guarantees that the digits are consecutive, so a range test works; the vowels have
           gaps and need their own cases. */
        if (c >= '0' && c <= '9')
            return 3;
        return 0;
    }
}

/* Dense cases: a table; fall-through from 2 into 3; default in the middle. */
int dense(int n)
{
    /* Case 3 adds to r, so the zero matters: dense(3) gives 13, while dense(2) gives 12 + 13 = 25. */
    int r = 0;
    switch (n) {
    case 0: r = 10; break;
    case 1: r = 11; break;
    case 2: r = 12;
    case 3: r += 13; break;
    default: r = -1; break;
    case 4: r = 14; break;
    case 5: r = 15;
    }
    return r;
}

/* Sparse and negative cases: a chain of comparisons. */
int sparse(int n)
{
    switch (n) {
    case -32768: return 1;
    case -1: return 2;
    case 1000: return 3;
    case 32767: return 4;
    }
    return 0;
}

int main(void)
{
    int i, j, sum;
    int counts[4];
    const char *text = "a quick 1 2 3 test";
    for (i = 0; i < 4; i++)
        counts[i] = 0;
    for (i = 0; text[i]; i++)
        counts[classify(text[i])]++;
    show("other", counts[0]);
    show("vowels", counts[1]);
    show("blanks", counts[2]);
    show("digits", counts[3]);
    /* Runs one past the cases at each end, so -1 and 6 both reach the default. */
    for (i = -1; i <= 6; i++)
        show("dense", dense(i));
    /* Each result gets its own decimal digit, so a wrong case shows by its place: 1234. */
    show("sparse", sparse(-32768) * 1000 + sparse(-1) * 100 + sparse(1000) * 10 + sparse(32767));
    show("none", sparse(5));

    sum = 0;
    for (i = 0; i < 10; i++) {
        if (i % 3 == 0)
            continue;
        sum += i;
    }
    show("for-continue", sum);
    i = 0;
    sum = 0;
    while (i < 10) {
        i++;
        /* i is stepped before this test, or continue would loop forever; the even values 2 to 10
           give 30. */
        if (i & 1)
            continue;
        sum += i;
    }
    show("while-continue", sum);
    i = 0;
    sum = 0;
    do {
        i++;
        /* continue jumps to the test at the bottom, not to the top of the body: 36 - 5 = 31. */
        if (i == 5)
            continue;
        sum += i;
    } while (i < 8);
    show("do-continue", sum);
    i = 100;
    do i -= 7; while (i > 0);
    show("do-once-more", i);

    sum = 0;
    for (i = 0; i < 5; i++)
        for (j = 0; j < 5; j++) {
            if (j > i)
                break;
            switch (j) {
            /* continue acts on the j loop, while the breaks below leave only the switch; the rows
               add 0, 1, 11, 21 and 31, in all 64. */
            case 0: continue;
            case 1: sum += 1; break;
            default: sum += 10;
            }
        }
    show("nested", sum);

    for (i = 0, j = 10; i < j; i++, j--)
        ;
    show("empty-body", i * 100 + j);
    /* i comes in as 5 from the loop above and leaves as 21. */
    for (;;) {
        if (++i > 20)
            break;
    }
    show("forever", i);

    i = 0;
again:
    i += 3;
    if (i < 10)
        goto again;
    show("goto", i);
    goto skip;
    show("skipped", 1);
skip:
    ;

    {
        int x = 1;
        {
            int x = 2;
            show("inner", x);
            {
                char x = 'c';
                show("innermost", x);
            }
        }
        show("outer", x);
    }
    for (i = 0; i < 3; i++) {
        int k = i * i;
        /* Starts at zero and outlives each pass, while k is made anew: 100, 201, 304. */
        static int calls;
        calls++;
        show("block-local", k + calls * 100);
    }
    print_str("end\n");
    return 0;
}

/* Locals declared in branches and loop bodies, left by break, continue and
   return: the stack pointer must come back to the same place on every
   path. getsp gives the stack pointer of its caller (less 2). */
#include print.h

getsp()
{
#asm
        LXI H,0
        DAD SP
#endasm
}

/* The first square that reaches n, returned from inside the loop. */
root(n)
int n;
{
    int i;
    char pad;
    i = 0;
    while (1) {
        int sq;
        char odd;
        sq = i * i;
        if (sq >= n) {
            char c3[3];
            return i;
        }
        i++;
    }
}

branches(n)
int n;
{
    int r;
    if (n > 0) {
        char a;
        int b[2];
        a = 1;
        b[1] = 10;
        r = a + b[1];
    } else {
        int c;
        char d[5];
        c = 20;
        d[4] = 2;
        r = c + d[4];
    }
    return r;
}

main()
{
    int before, i, j, total, keep;
    char tag;
    before = getsp();
    keep = 4321;
    tag = 'k';
    i = 0;
    total = 0;
    while (i < 10) {
        char c;
        int k[3];
        i++;
        c = i;
        if (i == 3) {
            char d;
            int e;
            d = 1;
            e = 2;
            continue;
        }
        if (i == 8) {
            int f[2];
            char g;
            break;
        }
        k[0] = i;
        k[2] = c;
        total = total + k[0] + k[2];
    }
    say("total ", total);
    say("i ", i);
    say("same sp ", getsp() == before);
    i = 0;
    total = 0;
    while (i < 4) {
        char outer;
        i++;
        j = 0;
        while (1) {
            int inner[4];
            char x;
            j++;
            if (j > i)
                break;
            if (j == 2) {
                char skip;
                continue;
            }
            {
                int blk;
                blk = j;
                total = total + blk;
            }
        }
        if (i == 2) {
            int two;
            continue;
        }
        total = total + 100;
    }
    say("nested ", total);
    say("same sp ", getsp() == before);
    say("root(50) ", root(50));
    say("root(0) ", root(0));
    say("branches(1) ", branches(1));
    say("branches(0) ", branches(0));
    say("same sp ", getsp() == before);
    say("keep ", keep);
    say("tag ", tag);
    return 0;
}

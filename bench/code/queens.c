/* The eight queens by backtracking: every way to put eight queens on a
   chess board with none attacking another, found twice; writes the number
   of ways and the first one found. */
int column[8];     /* the column of the queen of each row */
int used[8];       /* a queen stands in the column */
int rising[15];    /* a queen stands on the diagonal row + column */
int falling[15];   /* a queen stands on the diagonal row - column + 7 */
int first[8];
int found;

place(row)
int row;
{
    int c;
    if (row == 8) {
        if (found == 0) {
            c = 0;
            while (c < 8) {
                first[c] = column[c];
                c++;
            }
        }
        found++;
        return;
    }
    c = 0;
    while (c < 8) {
        if (used[c] == 0)
            if (rising[row + c] == 0)
                if (falling[row - c + 7] == 0) {
                    column[row] = c;
                    used[c] = rising[row + c] = falling[row - c + 7] = 1;
                    place(row + 1);
                    used[c] = rising[row + c] = falling[row - c + 7] = 0;
                }
        c++;
    }
}

printn(n)
int n;
{
    if (n / 10)
        printn(n / 10);
    putchar('0' + n % 10);
}

main()
{
    int round, i;
    round = 0;
    while (round < 2) {
        found = 0;
        place(0);
        round++;
    }
    printn(found);
    putchar(':');
    i = 0;
    while (i < 8) {
        putchar(' ');
        putchar('1' + first[i]);
        i++;
    }
    putchar(10);
    return 0;
}

/* Arrays of arrays: two and three dimensions, indexed, walked by pointers
   into their rows and by pointers to whole rows, passed to functions, and
   their sizes. */
void show(const char *name, int value);
void print_str(const char *s);

int grid[3][4];
char board[2][3][5];
/* Starts at zero as a static, which main relies on when it adds to it without clearing it. */
static int totals[3];

/* The parameter is a pointer to rows of 4. */
static int sum_rows(int m[][4], int rows)
{
    int r, c, s = 0;
    for (r = 0; r < rows; r++)
        for (c = 0; c < 4; c++)
            s += m[r][c];
    return s;
}

/* The parentheses make m a pointer to rows of 4 rather than an array of pointers. At least three
   rows are needed; for grid the sum is 0 + 11 + 22 = 33. */
static int trace(int (*m)[4])
{
    return m[0][0] + m[1][1] + m[2][2];
}

/* The count is tested before it is lowered, so zero or a negative count writes nothing. */
static void fill_row(int *row, int count, int from)
{
    while (count-- > 0)
        *row++ = from++;
}

int main(void)
{
    int local[4][3];
    int (*row)[4];
    int *cell;
    int r, c, k;
    char words[3][6];

    for (r = 0; r < 3; r++)
        fill_row(grid[r], 4, r * 10);
    show("grid[2][3]", grid[2][3]);
    show("sum_rows", sum_rows(grid, 3));
    show("trace", trace(grid));
    row = grid;
    show("row[1][2]", row[1][2]);
    /* Moves by a whole row of 4 ints, so (*row)[3] is grid[1][3], 13, and the difference from grid
       is 1. */
    row++;
    show("(*row)[3]", (*row)[3]);
    show("row - grid", row - grid);
    cell = &grid[1][0];
    show("cell[6]", cell[6]);
    show("pointer sum", *(*(grid + 2) + 1));
    show("cells", sizeof grid / sizeof grid[0][0]);
    show("row cells", sizeof grid[0] / sizeof(int));
    show("rows", sizeof grid / sizeof grid[0]);
    for (r = 0; r < 4; r++)
        for (c = 0; c < 3; c++)
            local[r][c] = r * c - r;
    for (r = 0; r < 4; r++)
        for (c = 0; c < 3; c++)
            totals[c] += local[r][c];
    /* Each cell is r * (c - 1), so the columns add up to -6, 0 and 6 and this prints -594. */
    show("totals", totals[0] * 100 + totals[1] * 10 + totals[2]);
    for (k = 0; k < 2; k++)
        for (r = 0; r < 3; r++) {
            for (c = 0; c < 4; c++)
                board[k][r][c] = 'a' + k * 12 + r * 4 + c;
            /* print_str needs this null in the fifth column; board[1][2] then prints as "uvwx". */
            board[k][r][4] = 0;
        }
    print_str(board[1][2]);
    print_str(board[0][0]);
    show(" board", sizeof board / sizeof board[0][0]);
    show("board[1][0][2]", board[1][0][2] - 'a');
    for (k = 0; k < 3; k++) {
        words[k][0] = 'x' + k;
        words[k][1] = 0;
    }
    print_str(words[2]);
    print_str(words[0]);
    show(" words", sizeof words[1]);
    /* 3 + 5 = 8 and 20 - 1 = 19 give 819. */
    grid[0][3] += 5;
    grid[2][0]--;
    show("grid changed", grid[0][3] * 100 + grid[2][0]);
    return 0;
}

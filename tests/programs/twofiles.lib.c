/* The second input file: its line count starts again at 1. */
bump(n)
int n;
{
    shared = shared + n;
}

twice(n)
int n;
{
    return n + n;
}

fill(p)
char *p;
{
    p[0] = 'o';
    p[1] = 'k';
    p[2] = 0;
}

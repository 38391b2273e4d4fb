/* Names through the blocks: a local hides a global and an outer local of
   the same name until its block closes, and the outer one is seen again
   after it; a name declared after an inner block closed; a parameter
   hidden in an inner block; an extern declared in a block; names that
   differ in their last character only; a typedef hidden by an object;
   and a function with more locals than make one name apiece. */
int putchar(int c);
void print_int(int n);

void put(int v) { print_int(v); putchar(' '); }

int x = 1;
int counter = 100;
typedef int number;

int hide(int p)
{
    int total = 0;
    total += x;                 /* the global */
    {
        int x = 20;
        total += x;
        {
            int x = 300;
            total += x;
            {
                number number = 4000;  /* an object hides the typedef */
                total += number;
            }
        }
        total += x;             /* 20 again */
        {
            int p = 5;          /* hides the parameter */
            total += p;
        }
        total += p;             /* the parameter again */
    }
    total += x;                 /* the global again */
    {
        int late = 7;           /* declared after the inner blocks closed */
        total += late;
    }
    return total;
}

int bump(void)
{
    {
        extern int counter;     /* the global, through a block's extern */
        counter += 1;
    }
    return counter;
}

int near(void)
{
    int name1 = 1, name2 = 2, name3 = 3, name4 = 4, name5 = 5, name6 = 6, name7 = 7, name8 = 8;
    int nameA = 10, nameB = 20, nameC = 30, nameD = 40;
    return name1 + name2 * name3 - name4 + name5 * name6 - name7 + name8 + nameA + nameB + nameC + nameD;
}

/* Enough locals that several share a bucket of any table of names. */
int many(void)
{
    int a0 = 0, a1 = 1, a2 = 2, a3 = 3, a4 = 4, a5 = 5, a6 = 6, a7 = 7, a8 = 8, a9 = 9;
    int b0 = 10, b1 = 11, b2 = 12, b3 = 13, b4 = 14, b5 = 15, b6 = 16, b7 = 17, b8 = 18, b9 = 19;
    int c0 = 20, c1 = 21, c2 = 22, c3 = 23, c4 = 24, c5 = 25, c6 = 26, c7 = 27, c8 = 28, c9 = 29;
    int sum = a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9;
    sum += b0 + b1 + b2 + b3 + b4 + b5 + b6 + b7 + b8 + b9;
    {
        int a5 = 500, b5 = 600, c5 = 700;
        sum += a5 + b5 + c5;
    }
    sum += c0 + c1 + c2 + c3 + c4 + c5 + c6 + c7 + c8 + c9;
    return sum;
}

int main(void)
{
    int x = 9;                  /* main's own x */
    put(hide(50));
    put(bump());
    put(bump());
    put(near());
    put(many());
    put(x);
    {
        int x = 8;
        put(x);
    }
    put(x);
    putchar('\n');
    return 0;
}

/* The types beyond char and int: unsigned, void, typedef, enum, struct
   and union (members, . and ->, nested, arrays of structs, pointers to
   structs, static initialisers), arrays of arrays, pointers to pointers and
   to functions, short and unsigned char. */
#include <stdio.h>

void print_str(const char *s);
void show(const char *name, int value);

/* BLUE follows GREEN and so is 6. */
enum color { RED, GREEN = 5, BLUE };
struct point { int x, y; };
struct node { int value; char tag; struct node *next; };
union word { int w; char b[2]; };
struct rect { struct point lo, hi; char name[4]; };
typedef struct point Point;
typedef int (*binop)(int, int);
typedef unsigned char byte;

/* The inner braces fill lo, then hi; "box" and its closing 0 fill name exactly. */
static struct rect box = {{1, 2}, {30, 40}, "box"};
struct node nodes[3];
enum color paint = BLUE;
int grid[3][4];

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
binop ops[2] = {add, sub};

int area(const struct rect *r) { return (r->hi.x - r->lo.x) * (r->hi.y - r->lo.y); }
/* Follows next until a null pointer, so the last node must hold one; an empty list gives 0. */
int sum(struct node *n) { int s = 0; for (; n; n = n->next) s += n->value; return s; }
int apply(int (*f)(int, int), int x, int y) { return f(x, y); }
int firsts(char **words, int count)
{
    int k, total = 0;
    for (k = 0; k < count; k++)
        total += words[k][0];
    return total;
}
void nothing(void) { }

int main(void)
{
    union word u;
    Point p;
    struct node *q;
    int i, j;
    enum color c = GREEN;
    unsigned big = 60000u;
    byte b = 250;
    short s = -3;
    char *words[3];
    binop f = ops[1];
    p.x = 3;
    p.y = -4;
    for (i = 0; i < 3; i++) {
        nodes[i].value = (i + 1) * 10;
        nodes[i].tag = 'a' + i;
        /* The last node ends the chain that sum walks. */
        nodes[i].next = i < 2 ? &nodes[i + 1] : 0;
    }
    q = &nodes[1];
    /* Changes the array element itself, so the list adds up to 10 + 25 + 30 = 65. */
    q->value += 5;
    u.w = 0x4142;
    show("point", p.x * p.y);
    show("area", area(&box));
    show("list", sum(nodes));
    show("tag", nodes[2].tag);
    /* Either byte may come first in a 16-bit int, so both orders pass. */
    show("union", u.b[0] == 0x42 || u.b[0] == 0x41);
    /* 5 + 6 * 10 + 0 = 65. */
    show("enum", c + paint * 10 + RED);
    show("name", box.name[1]);
    switch (c) {
    case RED: print_str("red\n"); break;
    case GREEN: print_str("green\n"); break;
    default: print_str("other\n");
    }
    for (i = 0; i < 3; i++)
        for (j = 0; j < 4; j++)
            grid[i][j] = i * 10 + j;
    show("grid", grid[2][3] + grid[1][0]);
    /* The size of the whole over that of one row of four gives 3. */
    show("rows", sizeof grid / sizeof grid[0]);
    show("apply", apply(add, 3, 4));
    /* f holds ops[1], which is sub, so this gives 7; the explicit * and the plain call below mean
       the same. */
    show("through-pointer", (*f)(10, 3));
    show("table", ops[0](1, 2));
    /* The sum 260 is cut to eight bits on storing, leaving 4. */
    b += 10;
    show("byte", b);
    show("short", s);
    /* 60000 is above the signed 16-bit limit, so signed arithmetic would differ; the quotient 8571
       and the shifted 3750 fit an int again. */
    show("unsigned-div", (int) (big / 7u));
    show("unsigned-cmp", big > 50000u);
    show("unsigned-shift", (int) (big >> 4));
    words[0] = "a"; words[1] = "b"; words[2] = "c";
    /* Adds the first character of each word, in ASCII 97 + 98 + 99 = 294. */
    show("argv-like", firsts(words, 3));
    nothing();
    return 0;
}

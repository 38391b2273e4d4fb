/* Struct and union layout on the 8080: no padding, each member at the sum
   of the sizes before it, a union as large as its largest member with
   every member at 0; sizeof and offsetof are constants (array sizes, case
   labels, enum values, static initialisers). The host lays structs out
   otherwise, so the expected output is given (layout.out). */
#include <stddef.h>

void show(const char *name, int value);

struct every {
    char c;
    signed char sc;
    unsigned char uc;
    short s;
    unsigned short us;
    int i;
    unsigned u;
    char *p;
    int (*f)(int);
    int a[3];
    char t[5];
    struct every *next;
};
struct inner { char tag; int v; };
struct outer {
    char lead;
    struct inner in;
    struct inner pair[2];
    union { int w; char b[2]; } u;
};
union overlay { int w; char b[2]; struct inner in; unsigned char bytes[3]; };
struct one { char c; };

enum { PAIR_V = offsetof(struct outer, pair[1].v) };
static char room[offsetof(struct every, f)];
static size_t offsets[3] = {offsetof(struct every, i), offsetof(struct outer, pair), offsetof(struct outer, u.b[1])};

int main(void)
{
    union overlay o;
    struct outer x;
    int k;
    show("sizeof every", sizeof(struct every));
    show("c", offsetof(struct every, c));
    show("sc", offsetof(struct every, sc));
    show("uc", offsetof(struct every, uc));
    show("s", offsetof(struct every, s));
    show("us", offsetof(struct every, us));
    show("i", offsetof(struct every, i));
    show("u", offsetof(struct every, u));
    show("p", offsetof(struct every, p));
    show("f", offsetof(struct every, f));
    show("a", offsetof(struct every, a));
    show("t", offsetof(struct every, t));
    show("next", offsetof(struct every, next));
    show("sizeof inner", sizeof(struct inner));
    show("sizeof outer", sizeof x);
    show("in.v", offsetof(struct outer, in.v));
    show("pair[1].v", PAIR_V);
    show("sizeof union", sizeof(union overlay));
    show("sizeof one", sizeof(struct one));
    show("sizeof x.u", sizeof x.u);
    show("room", sizeof room);
    for (k = 0; k < 3; k++)
        show("offsets", offsets[k]);
    switch (7) {
    case offsetof(struct outer, pair):
        show("case", 1);
        break;
    default:
        show("case", 0);
    }
    /* The members of a union share its first bytes, low byte first. */
    o.w = 0x4142;
    show("b[0]", o.b[0]);
    show("b[1]", o.b[1]);
    o.bytes[2] = 200;
    show("in.v", o.in.v);
    show("in.tag", o.in.tag);
    x.u.w = -2;
    show("u.b", x.u.b[0] + x.u.b[1]);
    /* A member's address is the struct's plus its offset. */
    show("address", (int) ((char *) &x.pair[1].v - (char *) &x) == PAIR_V);
    return 0;
}

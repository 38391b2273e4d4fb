/* Whole structs and unions as values: assigned (also chained, through
   pointers and from calls), passed to and returned from functions with
   and without prototypes, members of returned values, ?: between structs;
   structs of 1, 2, 3, 4, 7 and 64 bytes on the 8080. Arguments are copies:
   what a function does to its parameter leaves the caller's object as it
   was. */
void show(const char *name, int value);

struct s1 { char a; };
struct s2 { int a; };
struct s3 { char a; int b; };
struct s4 { char a, b, c, d; };
struct s7 { char a; int b, c, d; };
struct s64 { int v[32]; };
union word { int w; char b[2]; };

struct s1 make1(int a) { struct s1 r; r.a = a; return r; }
struct s2 make2(int a) { struct s2 r; r.a = a; return r; }
struct s3 make3(int a, int b) { struct s3 r; r.a = a; r.b = b; return r; }
struct s4 make4(int a)
{
    struct s4 r;
    r.a = a;
    r.b = a + 1;
    r.c = a + 2;
    r.d = a + 3;
    return r;
}
struct s7 make7(int a, int b, int c, int d)
{
    struct s7 r;
    r.a = a;
    r.b = b;
    r.c = c;
    r.d = d;
    return r;
}
struct s64 make64(int first)
{
    struct s64 r;
    int k;
    for (k = 0; k < 32; k++)
        r.v[k] = first + k;
    return r;
}

int sum4(struct s4 x) { return x.a + x.b + x.c + x.d; }
int sum7(struct s7 x) { return x.a + x.b + x.c + x.d; }
int sum64(struct s64 x)
{
    int k, s = 0;
    for (k = 0; k < 32; k++)
        s += x.v[k];
    return s;
}

/* The parameter is the function's own: changing it changes no caller. */
struct s64 doubled(struct s64 x)
{
    int k;
    for (k = 0; k < 32; k++)
        x.v[k] *= 2;
    return x;
}
struct s1 next1(struct s1 x) { x.a++; return x; }
struct s3 swap3(struct s3 x) { struct s3 r; r.a = x.b; r.b = x.a; return r; }

/* Words and structs mixed: each argument at its place. */
int mixed(int a, struct s3 s, char c, struct s7 t, int z)
{
    return a * 10000 + s.a * 1000 + s.b * 100 + c * 10 + t.d + z;
}

/* Without a prototype, defined the old way. */
int old7(x, k)
struct s7 x;
int k;
{
    return x.b * k + x.d;
}
struct s2 old2();

/* A struct value through recursion: each level has its own. */
struct s7 count_down(struct s7 x)
{
    if (x.a == 0)
        return x;
    x.a--;
    x.b += 2;
    return count_down(x);
}

union word flip(union word u)
{
    char t = u.b[0];
    u.b[0] = u.b[1];
    u.b[1] = t;
    return u;
}

int main(void)
{
    struct s1 a1, b1;
    struct s2 a2;
    struct s3 a3, b3;
    struct s4 a4, b4, c4, *p4;
    struct s7 a7, b7, arr[3];
    struct s64 a64, b64;
    union word w;
    struct s4 (*maker)(int) = make4;
    int k = 1;

    a1 = make1('x');
    b1 = next1(a1);
    show("s1", a1.a * 100 + b1.a);
    a2 = make2(-5);
    show("s2", a2.a + old2(7).a);
    a3 = make3(3, 30000);
    b3 = swap3(a3);
    show("s3", b3.a + b3.b + a3.a);
    a4 = make4(10);
    c4 = b4 = a4;
    b4.a = 0;
    show("s4 chain", c4.a + b4.b + sum4(c4));
    p4 = &b4;
    *p4 = maker(20);
    show("s4 via pointer", b4.a + p4->d);
    show("s4 member of a result", make4(40).c + (*maker)(50).d);
    a7 = make7(1, 2, 3, 4);
    show("s7", sum7(a7) + old7(a7, 100));
    show("s7 result passed", sum7(make7(5, 6, 7, 8)));
    b7 = count_down(make7(5, 0, 0, 9));
    show("s7 recursion", b7.a * 100 + b7.b * 10 + b7.d);
    arr[0] = a7;
    arr[2] = arr[1] = make7(9, 9, 9, 9);
    arr[1].d = 0;
    show("s7 array", arr[0].d + arr[1].d + arr[2].d);
    show("mixed", mixed(1, make3(2, 3), 4, a7, 5));
    a64 = make64(100);
    b64 = doubled(a64);
    show("s64 copy", a64.v[31]);
    show("s64 doubled", b64.v[31]);
    show("s64 sum", sum64(a64) - sum64(make64(0)));
    show("s64 member", doubled(make64(1)).v[5]);
    show("conditional", (k ? a7 : b7).b + (k ? make4(1) : a4).a);
    show("assigned value", (b7 = a7).c);
    w.w = 0x1234;
    w = flip(w);
    show("union", w.w == 0x3412);
    return 0;
}

struct s2 old2(a)
int a;
{
    struct s2 r;
    r.a = a * 2;
    return r;
}

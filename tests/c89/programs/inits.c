/* Initialisers of automatic objects of every shape, with C89's rules:
   braces left out (an inner aggregate takes as many values as it holds),
   fewer values than elements (the rest zero), strings for char arrays
   (with and without room for their 0, in braces or not), sizes from the
   initialiser, unions by their first member, structs from struct values,
   and values computed at run time. Each runs again at every entry to its
   block. The same lists for static objects, and at file scope. */
void show(const char *name, int value);
void print_str(const char *s);

struct point { int x, y; };
struct shape { char name[6]; struct point at[2]; int n; };
union number { int i; char c[2]; };

static int flat_static[2][3] = {1, 2, 3, 4};
struct shape file_shape = {"box", 1, 2, {3}, 9};
static struct point file_points[] = {1, 2, 3, 4, 5};

static int twice(int n) { return 2 * n; }
static struct point corner(int x) { struct point p; p.x = x; p.y = -x; return p; }

static void show_grid(const char *name, int *cells, int count)
{
    int k, s = 0;
    for (k = 0; k < count; k++)
        s = s * 3 + cells[k];
    show(name, s);
}

static void run(int round)
{
    int plain = round + 1, braced = {round * 2};
    int few[5] = {round, 7};
    int sized[] = {1, 2, 3, round};
    char exact[3] = "abc";
    char shorter[8] = "hi";
    char in_braces[] = {"xyz"};
    char letters[] = {'o', 'k', 0};
    int full[2][3] = {{1, 2, 3}, {4, 5, 6}};
    int elided[2][3] = {1, 2, 3, 4};
    int partial[3][2] = {{1}, {2, 3}};
    int cube[2][2][2] = {{{1, 2}, {3}}, 4, 5};
    int rows[][2] = {1, 2, 3};
    char names[3][4] = {"ab", "cde", {'f'}};
    struct point p = {round, twice(round) + 1};
    struct point q = p;
    struct point r = corner(round + 5);
    struct point pts[3] = {{1, 2}, 3, 4};
    struct shape s = {"tri", {{1, 2}, {3, 4}}, round};
    struct shape t = {"sq", 5, 6};
    union number u = {0x4142};
    static int counted[2][2] = {{1}, 2};
    int k;

    show("round", round);
    show("plain", plain + braced);
    show_grid("few", few, 5);
    show("sized", sizeof sized / sizeof sized[0] + sized[3]);
    show("exact", exact[0] + exact[2]);
    print_str(shorter);
    show(" shorter", shorter[2] + shorter[7]);
    print_str(in_braces);
    show(" in_braces", sizeof in_braces);
    print_str(letters);
    show(" letters", sizeof letters);
    show_grid("full", &full[0][0], 6);
    show_grid("elided", &elided[0][0], 6);
    show_grid("partial", &partial[0][0], 6);
    show_grid("cube", &cube[0][0][0], 8);
    show("rows", sizeof rows / sizeof rows[0] * 10 + rows[1][1]);
    for (k = 0; k < 3; k++)
        print_str(names[k]);
    show(" names", names[1][3]);
    show("p", p.x * 100 + p.y);
    show("q", q.x * 100 + q.y);
    show("r", r.x * 100 + r.y);
    show("pts", pts[1].x * 100 + pts[1].y * 10 + pts[2].x);
    print_str(s.name);
    show(" s", s.at[1].x * 100 + s.at[1].y * 10 + s.n);
    print_str(t.name);
    show(" t", t.at[0].x * 1000 + t.at[0].y * 100 + t.at[1].x * 10 + t.n);
    show("u", u.c[0] + u.c[1]);
    show_grid("counted", &counted[0][0], 4);
    /* Everything set here must be set again at the next entry. */
    few[4] = 99;
    shorter[5] = 'z';
    elided[1][2] = 77;
    pts[2].y = 55;
    t.n = 44;
    counted[1][1]++;
}

int main(void)
{
    int k;
    run(1);
    run(2);
    show_grid("flat_static", &flat_static[0][0], 6);
    print_str(file_shape.name);
    show(" file_shape", file_shape.at[0].x * 1000 + file_shape.at[0].y * 100 + file_shape.at[1].x * 10 + file_shape.n);
    show("file_points", sizeof file_points / sizeof file_points[0]);
    for (k = 0; k < 3; k++)
        show("point", file_points[k].x * 10 + file_points[k].y);
    return 0;
}

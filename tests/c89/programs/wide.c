/* Wide character constants and wide string literals: wchar_t is int
   here, 16 bits, so L"ab" is an array of 3 ints (6 bytes) and each
   character is its byte's value. */
void show(const char *name, int value);
void print_str(const char *s);

int global[] = L"ab";
/* The two characters are followed by three zeros, so sized[3] reads 0 and print_wide stops at
   index 2. */
int sized[5] = L"pq";
/* The three characters fill the array and leave no room for the terminating zero, so print_wide
   would run past its end. */
int cut[3] = L"xyz";
int *pointer = L"hi";

/* Needs a zero int at the end of s; each int before it is narrowed to char and printed as a
   one-character string. */
static void print_wide(const int *s)
{
    char c[2];
    c[1] = 0;
    for (; *s; s++) {
        c[0] = (char) *s;
        print_str(c);
    }
    print_str("\n");
}

struct words {
    int w[4];
    char c[3];
};
static struct words kept = {L"ab", "cd"};

int main(void)
{
    int local[] = L"loc";
    int padded[6] = L"ab";          /* the rest zero */
    /* The braces still mean one string, not a list of elements, so this is 3 ints, 6 bytes. */
    int braced[] = {L"br"};
    struct words inner = {L"xy", "z"};
    /* Each row is filled separately: rows[1] holds 'c', 0, 0. */
    int rows[2][3] = {L"ab", L"c"};
    int high = L'\xff', zero = L'\0';
    show("L'x'", L'x');
    show("L'\\xff'", high);
    show("L'\\0'", zero);
    show("sizeof-L\"ab\"", (int) sizeof L"ab");
    show("sizeof-global", (int) sizeof global);
    show("sizeof-local", (int) sizeof local);
    show("global[1]", global[1]);
    show("global[2]", global[2]);
    show("sized[3]", sized[3]);
    show("cut[2]", cut[2]);
    show("index", L"wide"[3]);
    print_wide(pointer);
    print_wide(local);
    print_wide(sized);
    print_wide(L"join" L"ed");
    /* The plain literal becomes wide when joined to the wide one. */
    print_wide(L"mixed " "with plain");
    show("padded[2]", padded[2]);
    show("padded[5]", padded[5]);
    show("sizeof-braced", (int) sizeof braced);
    print_wide(braced);
    print_wide(inner.w);
    show("inner.w[3]", inner.w[3]);
    print_str(inner.c);
    print_str("\n");
    print_wide(kept.w);
    print_str(kept.c);
    print_str("\n");
    show("rows[0][1]", rows[0][1]);
    show("rows[1][0]", rows[1][0]);
    show("rows[1][1]", rows[1][1]);
    return 0;
}

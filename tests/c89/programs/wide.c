/* Wide character constants and wide string literals: wchar_t is int
   here, 16 bits, so L"ab" is an array of 3 ints (6 bytes) and each
   character is its byte's value. */
void show(const char *name, int value);
void print_str(const char *s);

int global[] = L"ab";
int sized[5] = L"pq";
int cut[3] = L"xyz";
int *pointer = L"hi";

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

int main(void)
{
    int local[] = L"loc";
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
    print_wide(L"mixed " "with plain");
    return 0;
}

/* Two locals of a function kept in registers with -O (the second in DE,
   where no code of the function needs DE): set from constants at the
   edges, stepped, combined with the first, compared and returned; and
   functions whose code needs DE for an operator, a comparison of two
   locals or a call, which keep their second local in memory. */
int putchar(int c);
void print_int(int n);

void put(int v) { print_int(v); putchar(' '); }

int edges[] = { 0, 1, -1, 2, 4, 128, 255, 256, 512, 1024, 16384, 32512, 32767, -32767 - 1, -256, -255 };

/* The second local set from each constant, then read. */
int pick(int which)
{
    int v;
    v = 7;
    if (which == 0) v = 0;
    if (which == 1) v = 1;
    if (which == 2) v = -1;
    if (which == 3) v = 255;
    if (which == 4) v = 256;
    if (which == 5) v = 32767;
    if (which == 6) v = -32767 - 1;
    if (which == 7) v = 16384;
    if (which == 8) v = -256;
    return v;
}

/* The second local compared with constants, stepped, its old and new
   values read. */
int classify(int v)
{
    int r;
    r = 0;
    if (v < 0) r++;
    if (v > 255) r = r + 2;
    if (v >= 256) r = r + 4;
    if (v == -1) r = r + 8;
    if (v != 32767) r = r + 16;
    if (v <= -32767 - 1) r = r + 32;
    if (r == 17) r = r * 4;
    if (r > 100) r = r - 3;
    if (r & 8) r = r | 256;
    if ((r & 2) == 0) r = r ^ 1024;
    v = r++;
    v = v + r;
    v = --r + v;
    v = v + r--;
    return v + r;
}

/* Two parameters, both in registers: sums and differences of them. */
int mix(int a, int b)
{
    while (b != 0) {
        if (b & 1)
            a = a + b;
        else
            a = a - b;
        b--;
    }
    return a;
}

/* The same with an operator whose code takes DE ((b - 1) * 3). */
int mix3(int a, int b)
{
    while (b != 0) {
        if (b & 1)
            a = a + (b - 1) * 3;
        else
            a = a - b;
        b--;
    }
    return a;
}

/* The second local counts in a for loop with break and continue, and
   goes down to a constant in a do-while. */
int count(int n)
{
    int k;
    for (k = 0; k < 100; k++) {
        if (n == 0) break;
        n = n >> 1;
        if (n & 4) continue;
        n = n - 1;
    }
    do {
        n = n + 2;
        --k;
    } while (k > 3);
    return n + k;
}

/* Two locals compared with each other: that comparison takes DE. */
int meet(int a, int b)
{
    while (a < b) {
        a = a + 3;
        b--;
    }
    return a - b;
}

/* The second local (v; r, read three times a test, takes BC) compared
   with constants at the edges; each test's truth a bit of the result. */
int below(int v)
{
    int r;
    r = 0;
    r = r + r; if (v < 0) r++;
    r = r + r; if (v < 1) r++;
    r = r + r; if (v < -1) r++;
    r = r + r; if (v < 2) r++;
    r = r + r; if (v < 255) r++;
    r = r + r; if (v < 256) r++;
    r = r + r; if (v < 32767) r++;
    r = r + r; if (v < -32767 - 1) r++;
    r = r + r; if (v <= 0) r++;
    r = r + r; if (v <= -1) r++;
    r = r + r; if (v <= 128) r++;
    r = r + r; if (v <= 255) r++;
    r = r + r; if (v <= 32767) r++;
    r = r + r; if (v <= -32767 - 1) r++;
    return r;
}

int above(int v)
{
    int r;
    r = 0;
    r = r + r; if (v > 0) r++;
    r = r + r; if (v > 1) r++;
    r = r + r; if (v > -1) r++;
    r = r + r; if (v > 255) r++;
    r = r + r; if (v > 16384) r++;
    r = r + r; if (v > 32767) r++;
    r = r + r; if (v > -32767 - 1) r++;
    r = r + r; if (v >= 0) r++;
    r = r + r; if (v >= 1) r++;
    r = r + r; if (v >= -1) r++;
    r = r + r; if (v >= 128) r++;
    r = r + r; if (v >= 256) r++;
    r = r + r; if (v >= 32767) r++;
    r = r + r; if (v >= -32767 - 1) r++;
    return r;
}

int equal(int v)
{
    int r;
    r = 0;
    r = r + r; if (v == 0) r++;
    r = r + r; if (v != 1) r++;
    r = r + r; if (v == -1) r++;
    r = r + r; if (v != 2) r++;
    r = r + r; if (v == 255) r++;
    r = r + r; if (v != 256) r++;
    r = r + r; if (v == 16384) r++;
    r = r + r; if (v != 32512) r++;
    r = r + r; if (v == -32767 - 1) r++;
    r = r + r; if (v != -256) r++;
    r = r + r; if (v == 512) r++;
    return r;
}

int bias = 1000;
char flag = -3;

/* Bytes read through a pointer in memory, chars widened, statics read,
   a char and two words stepped where they lie, beside the two register
   locals. */
int weigh(char *p, int n, char c)
{
    int total, i;
    total = 0;
    while (n > 0) {
        i = 0;
        while (i < 3) {
            total = total + (*p & 255);
            total = total ^ c;
            i++;
        }
        total = total - (*p << 2);
        total = total + bias;
        total = flag + total;
        c++;
        p++;
        n--;
    }
    total = total + i;
    return total + c;
}

char bytes[] = { 1, -1, 127, -128, 0, 64, -2, 33 };

/* Two pointers in registers: chars copied from one to the other, stored
   as constants and as values, read back and tested. */
int copy_marked(char *to, char *from)
{
    while (*from) {
        *to = *from;
        to++;
        from++;
    }
    *to = 'x';
    to++;
    *to = *from - 3;
    to++;
    *to = 0;
    if (*to == 0) to++;
    *to = 0;
    from--;
    return *to = *from;
}

/* Stores through the pointer in DE whose values are read. */
int store_back(char *p, char *q)
{
    q++;
    q++;
    *p = *q;
    p++;
    return *p = *q + 1;
}

/* Chars compared through the two pointers, the difference returned (the
   value needs DE: the pointer in DE is stored back first). */
int differ(signed char *a, signed char *b)
{
    while (*a == *b) {
        if (*a == 0)
            return 0;
        a++;
        b++;
    }
    if (*b < 0) return -1000;
    if (*b > 100) return 1000;
    return *a - *b;
}

/* Unsigned chars read through the pointer in DE, widened without sign. */
int sum_unsigned(unsigned char *p, unsigned char *q)
{
    int s;
    s = 0;
    while (*q != 255) {
        s = s + *q;
        q++;
    }
    return s + *p;
}

char copied[20];
signed char left[] = { 5, 6, -7, 0 };
signed char right[] = { 5, 6, 120, 0 };
signed char same_text[] = { 5, 6, -7, 0 };
signed char above_text[] = { 5, 6, 50, 0 };
signed char below_text[] = { 5, 6, 40, 9 };
unsigned char high_bytes[] = { 200, 128, 1, 254, 255 };

int main(void)
{
    int i, n;
    n = sizeof edges / sizeof edges[0];
    for (i = 0; i < 10; i++) put(pick(i));
    putchar('\n');
    for (i = 0; i < n; i++) put(classify(edges[i]));
    putchar('\n');
    for (i = 0; i < n; i++) {
        if (edges[i] >= 0 && edges[i] <= 256) {
            put(mix(edges[i], 20));
            put(mix(100, edges[i]));
            put(mix3(edges[i], 20));
        }
    }
    putchar('\n');
    for (i = 0; i < n; i++) put(count(edges[i]));
    putchar('\n');
    put(meet(0, 100));
    put(meet(-50, 7));
    put(meet(256, 1));
    putchar('\n');
    for (i = 0; i < n; i++) {
        put(below(edges[i]));
        put(above(edges[i]));
        put(equal(edges[i]));
    }
    putchar('\n');
    for (i = 0; i < 8; i++) put(weigh(bytes + i, 8 - i, (char)(i * 40 - 100)));
    putchar('\n');
    put(copy_marked(copied, "pairs"));
    for (i = 0; i < 10; i++) put(copied[i]);
    put(store_back(copied + 12, "abcd"));
    put(copied[12]);
    put(copied[13]);
    put(differ(left, right));
    put(differ(right, left));
    put(differ(left, same_text));
    put(differ(left + 2, right + 1));
    put(differ(above_text, below_text));
    put(differ(below_text, above_text));
    put(sum_unsigned(high_bytes, high_bytes + 1));
    putchar('\n');
    return 0;
}

/* Declarations: initialisers of globals and locals, arrays with and
   without a size, strings, address constants; prototypes and ANSI
   definitions; static, extern, register, auto, const, volatile; several
   declarators in one declaration; long names. */
void print_str(const char *s);
void show(const char *name, int value);

int scalar = 42, *to_scalar = &scalar, negative = -5;
char letter = 'q';
/* Elements without an initialiser are zero, so the loop in main prints 1, 2, 0, 0. */
int sized[4] = {1, 2};
int unsized[] = {10, 20, 30};
char text[] = "text";
/* The four letters fill the array and leave no room for a terminating null, so this must not go to
   print_str; main reads only exact[3]. */
char exact[4] = "abcd";
char padded[8] = "ab";
char *pointer = "pointer";
int *into_array = unsized + 2;
int *element = &sized[1];
const int constant = 7;
volatile int changing = 3;
static int hidden = 11;
int zeroed, zeroed_array[3];
char *strings[] = {"one", "two", "three"};
/* This name and the next differ only in their 31st character, so they stay two objects only if all
   31 count; main then prints 1 * 10 + 2 = 12. */
int a_name_that_is_thirty_one_long1 = 1;
int a_name_that_is_thirty_one_long2 = 2;

int add(int a, int b);
static int twice(int x);
char first(const char *s);
void nothing(void);
char *skip(char *s, int n);
/* The empty parentheses say nothing about the parameters, so calls are not checked against them:
   the caller must pass an int and a char pointer itself. */
int old_style();

int add(int a, int b) { return a + b; }
static int twice(int x) { return x * 2; }
char first(const char *s) { return s[0]; }
void nothing(void) { return; }
char *skip(char *s, int n) { return s + n; }
int old_style(a, b) int a; char *b; { return a + b[0]; }

int counter(void)
{
    /* Both statics keep their values between calls, and the one without an initialiser starts at
       zero, so three calls return 100, 101 and 102. */
    static int count = 100;
    static int never;
    return count++ + never;
}

extern int defined_later;

int main(void)
{
    int i = 3, j, *ip = &i, **ipp;
    char c = 'c', *cp = &c, buffer[] = "local";
    int local_array[5] = {5, 4, 3};
    register int r = 9;
    auto int au = 8;
    const char *message = "const";
    /* Names the file's scalar again inside the block, not a new local, so 42 is printed. */
    extern int scalar;
    ipp = &ip;
    j = i * 2;
    show("scalar", scalar);
    show("to_scalar", *to_scalar);
    show("negative", negative);
    show("letter", letter);
    for (i = 0; i < 4; i++) show("sized", sized[i]);
    show("unsized", unsized[0] + unsized[1] + unsized[2]);
    show("unsized-count", sizeof unsized / sizeof unsized[0]);
    print_str(text); print_str("\n");
    show("text-size", sizeof text);
    show("exact", exact[3]);
    show("padded", padded[1] + padded[2] + padded[7]);
    print_str(pointer); print_str("\n");
    show("into_array", *into_array);
    show("element", *element);
    show("constant", constant);
    show("changing", changing);
    show("hidden", hidden);
    show("zeroed", zeroed + zeroed_array[0] + zeroed_array[2]);
    for (i = 0; i < 3; i++) { print_str(strings[i]); print_str("\n"); }
    show("long-names", a_name_that_is_thirty_one_long1 * 10 + a_name_that_is_thirty_one_long2);
    show("add", add(3, 4));
    show("twice", twice(21));
    show("first", first("xyz"));
    nothing();
    print_str(skip("skipped", 4)); print_str("\n");
    show("old_style", old_style(1, "A"));
    show("counter", counter());
    show("counter", counter());
    show("counter", counter());
    /* ipp leads to i, which the loop over strings left at 3, while j was set to 6 before the
       loops: the sum is 9. Changing that loop's bound changes this result. */
    show("locals", j + **ipp);
    show("char-ptr", *cp);
    print_str(buffer); print_str("\n");
    for (i = 0; i < 5; i++) show("local_array", local_array[i]);
    show("register", r);
    show("auto", au);
    print_str(message); print_str("\n");
    show("defined_later", defined_later);
    return 0;
}

int defined_later = 77;

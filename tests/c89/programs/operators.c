/* The operators of C89: logical ones with short-circuit evaluation, ~,
   ?:, the comma, unary +, every compound assignment, sizeof, casts, and
   C's precedence and associativity. */
void show(const char *name, int value);

int calls;
/* Passes its argument through and counts the call, so that the count shows which operands were
   evaluated. */
int touch(int v) { calls++; return v; }

int g = 5;
char gc = 100;

int main(void)
{
    int a = 12, b = -7, c = 0;
    char ch = 'x';
    char *p;
    int arr[5];
    int *q;
    char s[6];
    static int st = 3;
    calls = 0;
    /* The left operand is 0, so the right one is skipped and calls is 1. The || below also stops
       after its first operand, making it 2; the two longer tests evaluate three operands each, for
       8. */
    show("and", touch(0) && touch(1));
    show("and-calls", calls);
    show("or", touch(2) || touch(3));
    show("or-calls", calls);
    show("and2", touch(1) && touch(2) && touch(0));
    show("or2", touch(0) || touch(0) || touch(5));
    show("calls", calls);
    /* Each term has its own weight, so the sum tells which one is wrong: 0 + 2 + 4 is 6. */
    show("not", !a + !c * 2 + !!b * 4);
    show("compl", ~a);
    show("compl-neg", ~b);
    show("cond", a > b ? a : b);
    show("cond-nested", a < 0 ? -1 : a == 0 ? 0 : 1);
    show("cond-right", c ? 1 : b ? 2 : 3);
    /* Branches that end in a remainder (XCHG) or an increment (INX H)
       just before the jump to the end. */
    show("cond-mod", a >= 0 ? (a - 184) % 7 : 5);
    show("cond-inc", a > 0 ? a + 1 : 0);
    show("cond-dec", a < 0 ? 0 : a - 1);
    /* The commas complete both increments before the sum is taken: 13 + -6 is 7. */
    c = (a++, b++, a + b);
    show("comma", c);
    show("plus", +b);
    show("minus", -b);

    a = 100;
    /* The steps build on each other: 105, 90, 270, 38, 5, 80, 20, 20, 277, 490. */
    a += 5; show("+=", a);
    a -= 15; show("-=", a);
    a *= 3; show("*=", a);
    a /= 7; show("/=", a);
    a %= 11; show("%=", a);
    a <<= 4; show("<<=", a);
    a >>= 2; show(">>=", a);
    a &= 0x1c; show("&=", a);
    a |= 0x101; show("|=", a);
    a ^= 0xff; show("^=", a);
    b = -100;
    b >>= 3; show("neg>>=", b);
    b /= 3; show("neg/=", b);
    b %= 5; show("neg%=", b);
    ch += 5; show("char+=", ch);
    ch -= 'a'; show("char-=", ch);
    /* The addition is done as an int, giving 130, and only the store cuts it to a char. */
    ch = 120; ch += 10; show("char-wrap", ch);
    gc *= 2; show("global-char*=", gc);
    g <<= 3; show("global<<=", g);
    st += st; show("static+=", st);
    for (c = 0; c < 5; c++) arr[c] = c * c;
    arr[2] += 40; show("elem+=", arr[2]);
    q = arr;
    q += 3; show("ptr+=", *q);
    q -= 2; show("ptr-=", *q);
    *q++ *= 5; show("deref*=", arr[1]);
    /* The compound assignment above steps q once, after multiplying arr[1] by 5, so q is now at
       arr[2], which holds 44. */
    show("ptr-after", *q);
    show("ptr-diff", (int) (q - arr));
    p = s;
    *p++ = 'h'; *p++ = 'i'; *p = 0;
    show("char-ptr", s[0] + s[1]);

    show("sizeof-char", sizeof(char));
    show("sizeof-array", sizeof arr / sizeof arr[0]);
    show("sizeof-string", sizeof "hello");
    show("sizeof-s", sizeof s);
    show("sizeof-expr-unevaluated", sizeof(touch(1)) > 0);
    /* Still 8, since sizeof takes only the type of its operand and does not call touch. */
    show("calls-after-sizeof", calls);
    show("cast-char", (char) 300);
    show("cast-char-neg", (char) 200);
    show("cast-int", (int) 'A');
    show("cast-ptr", (int) (char *) 0);

    show("prec1", 2 + 3 * 4);
    show("prec2", (2 + 3) * 4);
    /* Addition binds tighter than the shift, so this is 1 << 3, or 8. */
    show("prec3", 1 << 2 + 1);
    /* Grouped as (6 & 3) | (8 ^ 1), which is 2 | 9, or 11. */
    show("prec4", 6 & 3 | 8 ^ 1);
    show("prec5", 1 < 2 == 1);
    show("prec6", 10 - 3 - 2);
    show("prec7", 100 / 10 / 5);
    show("prec8", -3 * -3);
    show("prec9", 3 > 2 && 2 > 1 || 0);
    a = b = c = 7;
    show("assign-chain", a + b + c);
    show("mod-neg", -7 % 3);
    show("div-neg", -7 / 2);
    show("shift-neg", -16 >> 2);
    /* As unsigned, -1 is the largest value and the test is true; the signed form below is false. */
    show("unsigned-cmp", (unsigned) -1 > 1u);
    show("signed-cmp", -1 > 1);
    return 0;
}

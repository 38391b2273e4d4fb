/* Constants: hexadecimal and octal, suffixes, every escape sequence,
   octal and hexadecimal escapes, adjacent string literals joined. */
void print_str(const char *s);
void show(const char *name, int value);

int main(void)
{
    const char *joined = "con" "cat" "enated";
    char esc[] = "\n\t\r\0\\\'\"\a\b\f\v\?";
    int i;
    show("hex", 0x7fff);
    show("hex-upper", 0XABC);
    show("octal", 0777);
    show("octal-zero", 00);
    show("unsigned", 40000u > 30000u);
    show("suffix-U", 17U);
    show("suffix-l", 12l);
    show("suffix-ul", 9ul);
    show("char", 'A');
    show("char-esc", '\n' + '\t' * 100);
    show("octal-esc", '\101');
    show("octal-esc-short", '\7');
    show("hex-esc", '\x41');
    show("hex-esc-high", '\xff');
    show("nul", '\0');
    show("quote", '\'');
    show("dquote", '"');
    show("backslash", '\\');
    show("question", '\?');
    for (i = 0; i < (int) sizeof esc; i++)
        show("esc", esc[i]);
    print_str(joined);
    print_str("\n");
    print_str("tab\there\n");
    print_str("oct\101\102hex\x43\x44\n");
    show("joined-size", sizeof "ab" "cd");
    /* Constants that C types long: the int compared as a long. */
    i = 30000;
    show("long-compare", (i < 40000) + (12l == i - 29988) * 2);
    return 0;
}

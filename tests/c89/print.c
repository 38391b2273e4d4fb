/* Output helpers shared by the programs of this folder: compiled with each
   of them, by the host's C compiler and for the 8080. */
int putchar(int c);

void print_str(const char *s)
{
    while (*s)
        putchar(*s++);
}

void print_uns(unsigned u)
{
    if (u >= 10)
        print_uns(u / 10);
    putchar('0' + (int) (u % 10));
}

void print_int(int n)
{
    if (n < 0) {
        putchar('-');
        print_uns(0u - (unsigned) n);
    } else {
        print_uns((unsigned) n);
    }
}

/* "name=value" and a line end. */
void show(const char *name, int value)
{
    print_str(name);
    putchar('=');
    print_int(value);
    putchar('\n');
}

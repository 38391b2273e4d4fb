/* Functions with a variable number of arguments: the fixed parameters and
   the further arguments found from a callee's entry, whatever the number
   the caller pushed; va_list handed on; calls through a pointer and
   through a declaration without a prototype. */
#include <stdarg.h>

void show(const char *name, int value);
void print_str(const char *s);

int sum(int n, ...)
{
    va_list ap;
    int s = 0;
    va_start(ap, n);
    while (n-- > 0)
        s += va_arg(ap, int);
    va_end(ap);
    return s;
}

/* Two fixed parameters, a char among them; the fixed ones stay assignable. */
int weigh(char unit, int factor, ...)
{
    va_list ap;
    int total = 0, v;
    va_start(ap, factor);
    while ((v = va_arg(ap, int)) != 0)
        total += v * factor;
    va_end(ap);
    factor = 0;
    unit++;
    return total + unit + factor;
}

int vsum(int n, va_list ap)
{
    int s = 0;
    while (n-- > 0)
        s += va_arg(ap, int);
    return s;
}

/* The list walked twice, and handed to another function. */
int twice(int n, ...)
{
    va_list ap;
    int first, second;
    va_start(ap, n);
    first = vsum(n, ap);
    va_end(ap);
    va_start(ap, n);
    second = vsum(n, ap);
    va_end(ap);
    return first * 100 + second;
}

/* Pointers and chars (promoted to int) among the further arguments. */
int count_chars(int n, ...)
{
    va_list ap;
    int found = 0;
    const char *s;
    char c;
    va_start(ap, n);
    c = (char) va_arg(ap, int);
    while (n-- > 0)
        for (s = va_arg(ap, const char *); *s; s++)
            found += *s == c;
    va_end(ap);
    return found;
}

/* Locals beside the copies of the fixed parameters, in a nested block. */
int last_of(int n, ...)
{
    va_list ap;
    int v = 0;
    va_start(ap, n);
    {
        int big[20];
        int k;
        for (k = 0; k < n; k++)
            big[k] = va_arg(ap, int);
        v = n > 0 ? big[n - 1] : -1;
    }
    va_end(ap);
    return v + n;
}

/* Defined with "..." in variadic.other.c. */
int old_style();

int main(void)
{
    int (*f)(int, ...) = sum;
    char minus = -1;
    show("sum-none", sum(0));
    show("sum-one", sum(1, 42));
    show("sum-three", sum(3, 1, 2, 3));
    show("sum-limits", sum(4, 32767, -32767, -1, 1));
    show("sum-pointer", f(5, 10, 20, 30, 40, -100));
    show("sum-char", sum(2, minus, (char) 'A'));
    show("weigh", weigh('a', 3, 1, 2, 3, 0));
    show("weigh-empty", weigh('x', 7, 0));
    show("twice", twice(3, 4, 5, 6));
    show("chars", count_chars(3, 'l', "hello", "world", "lull"));
    show("last-of", last_of(12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    show("old-style", old_style(2, 100, 200));
    show("nested", sum(2, sum(2, 1, 2), sum(3, 10, 20, 30)));
    return 0;
}


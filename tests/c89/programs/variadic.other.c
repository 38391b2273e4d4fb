/* A variadic function that variadic.c calls without a prototype. */
#include <stdarg.h>

int vsum(int n, va_list ap);

int old_style(int n, ...)
{
    va_list ap;
    int s;
    va_start(ap, n);
    s = vsum(n, ap);
    va_end(ap);
    return s;
}

/* vprintf(format, ap): printf with the arguments at ap. */
#include <stdarg.h>
#include <stdio.h>
#include "format.h"

static int console(int c, void *to)
{
    (void) to;
    putchar(c);
    return 0;
}

int vprintf(const char *format, va_list ap)
{
    return _format(console, (void *) 0, format, ap);
}

/* vfprintf(f, format, ap): fprintf with the arguments at ap. */
#include <stdarg.h>
#include <stdio.h>
#include "format.h"

static int file(int c, void *to)
{
    return putc(c, (FILE *) to);
}

int vfprintf(FILE *f, const char *format, va_list ap)
{
    return _format(file, (void *) f, format, ap);
}

/* vsprintf(s, format, ap): sprintf with the arguments at ap. */
#include <stdarg.h>
#include <stdio.h>
#include "format.h"

/* to: the address of the pointer to the next byte of the string. */
static int store(int c, void *to)
{
    char **next = (char **) to;
    *(*next)++ = (char) c;
    return 0;
}

int vsprintf(char *s, const char *format, va_list ap)
{
    int n = _format(store, (void *) &s, format, ap);
    *s = 0;
    return n;
}

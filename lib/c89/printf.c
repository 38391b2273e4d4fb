/* printf(format, ...): writes to the console; gives the number of
   characters written. */
#include <stdarg.h>
#include <stdio.h>

int printf(const char *format, ...)
{
    va_list ap;
    int n;
    va_start(ap, format);
    n = vprintf(format, ap);
    va_end(ap);
    return n;
}

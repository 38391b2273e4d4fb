/* fprintf(f, format, ...): writes to the file f (stdout and stderr are
   the console); gives the number of characters written, or -1 when a
   character could not be written. */
#include <stdarg.h>
#include <stdio.h>

int fprintf(FILE *f, const char *format, ...)
{
    va_list ap;
    int n;
    va_start(ap, format);
    n = vfprintf(f, format, ap);
    va_end(ap);
    return n;
}

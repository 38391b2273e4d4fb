/* sprintf(s, format, ...): writes into s, with a 0 after the text; gives
   the number of characters, the 0 not counted. s must have room for all
   of them: nothing checks it. */
#include <stdarg.h>
#include <stdio.h>

int sprintf(char *s, const char *format, ...)
{
    va_list ap;
    int n;
    va_start(ap, format);
    n = vsprintf(s, format, ap);
    va_end(ap);
    return n;
}

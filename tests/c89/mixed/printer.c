/* A C89 module that formats with printf, for a V1.2 main: V1.2 calls the
   fixed function, which makes the variadic call. */
#include <stdio.h>

int show_sum(int a, int b)
{
    return printf("%d+%d=%d\n", a, b, a + b);
}

#include "a.h"
#include <b.h>
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x ## y /* comment
  over lines */ + # y
#elif 1
#else
#endif
#ifdef A
#line 10 "x.c"
A(1, 2) A(
  3, 4)
#endif
#ifndef B
#error stop ??/
here
#pragma any
#
#endif

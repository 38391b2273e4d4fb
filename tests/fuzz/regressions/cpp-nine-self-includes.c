#include "a.h"omment
  over lines */ + # y
#elif 1
#elseJ#endif
#ifde#eA
#line 10 "x.c"
A(1, 2) A(
  3, 4)
#endif
#ifndef B
#error stop ??/
here
#pragma any
#
/=nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
#include <b.h>
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœœœœnnnnnnn
#include <b.h>
#elif 1
#elseJ#endif
#ifde#eA
#line 10 "x.c"
A(1, 2) A(
  3, 4)
#endif
#ifndef B
#error stop ??/
heÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿre
#pragma any
#
/=nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
#include <b.h>
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœœœœnnnnnnn
#include <b.h>
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœ2) A(
  3, 4)
#endif
#ifndef B
#error stop ??/
here
#pragma any
#
/=nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
#include <b.h>
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœœœœnnnnnnn
#include <b.h>
#elif 1
#elseJ#endif
#ifde#eA
#line 10 "x.c"
A(1, 2) A(
  3, 4)
#endif
#ifndef B
#error stop ??/
here
#pragma any
#
/=nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
#include <b.h>
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœœœœnnnnnnn
#include <b.h>
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœœœœœœœœœœœœœœœœœmcœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœ## y /* comment
  over lines */ + # y
#elif 1
#else
#ende#eA
#line 10 "x.c"
A(1, 2) A(
  3, 4)
#e›–™õÜ–™ndef B
#error stop ??ÿÿÿÿÿÿÿÿ/
here
#pragma any
#
#ennnnnnnnnnnnnnnnA
#line 10 "x.c"
A(1, 2)
#if defined(ÇÖßƒƒßÎß? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœ## y /* comment
  over lines *œœœœœœœœœœœœœœœœmcœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœ## y /* comment
  over lines */ + # y
#elif 1
#else
#ende#eA
#line 10 "x.c"
A(1, 2) A(
  3, 4)
#e›–™õÜ–™ndef B
#error stop ??/
here
#pragma any
#
#ennnnnnnnnnnnnnnnA
#line 10 "x.c"
A(1, 2)
#if defined(A) || 1 ? 0x10 << 2 : 'a' / 0
# define A(x, y) x œœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœœ## y /* comment
  over lines */ + # y
#elÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿif 1
#else
#ende#eA
#line01  "x.c"
A(1, 2) A(
  3, 4)
#endif
#ifndef B
#error stop ??/
here
#pragma any
#
#ennnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn
#include <b.h>
#if dedif
#ifdef A
#line 10 "x.c"
A(1, 2) A(
  3, 4)
#en¾difnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnndif

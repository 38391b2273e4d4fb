/* stddef.h: the common definitions of C89 for the Quindle C library for
   CP/M, with this target's types: 16-bit ints and pointers. */
#ifndef _STDDEF_H
#define _STDDEF_H

#define NULL 0

typedef int ptrdiff_t;          /* the difference of two pointers */
#ifndef _SIZE_T
#define _SIZE_T
typedef unsigned int size_t;    /* what sizeof gives */
#endif
typedef int wchar_t;            /* a wide character: 16 bits */

/* The offset in bytes of a member in its struct: a constant. */
#define offsetof(type, member) ((size_t) &((type *) 0)->member)

#endif

/* stddef.h: the null pointer constant. size_t and ptrdiff_t come once the
   language has typedef and unsigned. */
#ifndef _STDDEF_H
#define _STDDEF_H

#define NULL 0

#endif

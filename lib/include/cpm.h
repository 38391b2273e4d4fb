/* cpm.h: CP/M's BDOS (at 0005H) from C. bdos(fn, arg) calls function fn
   with arg in DE and gives HL for the functions that return a word (12,
   24, 27, 29, 31) and A, 0 to 255, for the others. */
#ifndef _CPM_H
#define _CPM_H

/* No prototype: arg is a number or an address, as the function wants. */
int bdos();

#endif

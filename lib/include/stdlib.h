/* stdlib.h: numbers, memory and the end of the program in the Quindle C
   library for CP/M. */
#ifndef _STDLIB_H
#define _STDLIB_H

#define NULL 0
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1

int atoi(char *);
char *itoa(int, char *);  /* a buffer of 7 bytes */
char *utoa(int, char *);  /* a buffer of 6 bytes */
int abs(int);

/* Blocks of memory between the program and the stack: alloc and malloc
   give a block of n bytes (1 to 65535), or 0 when none fits; free gives
   0, or -1 for an address that is no block in use. */
char *alloc(int);
void *malloc(unsigned);
int free(void *);

/* Ends the program with a return code (CP/M 3's function 108). */
int exit(int);

#endif

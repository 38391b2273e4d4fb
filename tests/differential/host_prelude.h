/* Included before a random program when the host's C compiler builds it:
   the program calls putchar and exit without declaring them, as the 8080
   programs do. */
#include <stdio.h>
#include <stdlib.h>

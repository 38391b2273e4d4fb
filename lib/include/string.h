/* string.h: strings and memory in the Quindle C library for CP/M. */
#ifndef _STRING_H
#define _STRING_H

#define NULL 0

/* The language has no void * and no unsigned yet: addresses are char *
   and counts are int, taken as 0 to 65535 by memset and memcpy. */
int strlen(char *);
char *strcpy(char *, char *);
char *strcat(char *, char *);
int strcmp(char *, char *);
char *strchr(char *, int);
char *memset(char *, int, int);
char *memcpy(char *, char *, int);

#endif

/* stdio.h: the console and the files of the Quindle C library for CP/M. */
#ifndef _STDIO_H
#define _STDIO_H

#define NULL 0
#define EOF (-1)

/* A file is a small handle number: 0 is the console's input, 1 its
   output, 2 to 5 the files that fopen opens (at most 4 at once). FILE is
   a macro for char until the language has typedef; a FILE * then holds
   the handle number as its value, and fopen gives the null pointer when it
   fails. Once typedef is there, FILE becomes a type of its own (typedef)
   with the same values, and programs written with FILE * stay as they are. */
#define FILE char
#define stdin ((FILE *)0)
#define stdout ((FILE *)1)
/* CP/M has one console: what a program writes to stderr goes there too. */
#define stderr ((FILE *)1)
#define FOPEN_MAX 4
#define FILENAME_MAX 15

/* The console */
int putchar(int);
int getchar();
int puts(char *);
int putstr(char *);
int putdec(int);
int putudec(int);
int puthex(int);
char *gets(char *, int);

/* Files: the modes "r", "w", "a" (text) and "rb", "wb", "ab" (binary) */
FILE *fopen(char *, char *);
int getc(FILE *);
int putc(int, FILE *);
char *fgets(char *, int, FILE *);
int fputs(char *, FILE *);
int fclose(FILE *);
int unlink(char *);
int rename(char *, char *);

/* Formatted output. The char * of the v functions is <stdarg.h>'s
   va_list. sprintf and vsprintf write as much as the text takes: the
   buffer must have room for it. */
int printf(const char *, ...);
int fprintf(FILE *, const char *, ...);
int sprintf(char *, const char *, ...);
int vprintf(const char *, char *);
int vfprintf(FILE *, const char *, char *);
int vsprintf(char *, const char *, char *);

#endif

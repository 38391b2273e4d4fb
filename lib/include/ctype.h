/* ctype.h: classes of characters in the Quindle C library for CP/M. Each
   takes a byte, 0 to 255, or EOF (-1); the bytes above 127 and EOF belong
   to no class. */
#ifndef _CTYPE_H
#define _CTYPE_H

int isdigit(int);
int isalpha(int);
int isalnum(int);
int isspace(int);
int isupper(int);
int islower(int);
int toupper(int);
int tolower(int);

#endif

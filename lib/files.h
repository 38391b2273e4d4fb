/* The state of the open files, defined in files.c. A file handle is 2 to
   FMAX + 1 (0 and 1 are the console); the file behind handle h is kept in
   slot h - 2 of these tables:
     _fmode   0 while the slot is free, else FREAD or FWRITE, plus FBIN
              for a binary file
     _fflag   FEND once the end of the file has been read, FERR once a
              record could not be written
     _fnext   the address of the next byte to give or to fill in the
              slot's record buffer; _fend[s] when the record is used up
     _fend    the address just after the slot's record buffer
   (an array of pointers cannot be declared: _fnext and _fend are ints
   that hold addresses)
     _frecno  the number of the record in the buffer, or of the next one
              to read
     _ffcb    the slot's CP/M file control block, 36 bytes
     _fbuf    the slot's record buffer, 128 bytes */
#define FMAX 4
#define FREAD 1
#define FWRITE 2
#define FBIN 4
#define FEND 1
#define FERR 2
char _fmode[FMAX], _fflag[FMAX];
int _fnext[FMAX], _fend[FMAX];
int _frecno[FMAX];
/* FMAX * 36 and FMAX * 128 bytes (an array size is a single number) */
char _ffcb[144], _fbuf[512];

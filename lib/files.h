/* The state of the open files, defined in files.c. A file handle is 2 to
   FMAX + 1 (0 and 1 are the console); the file behind handle h is kept in
   slot h - 2 of these tables:
     _fmode   0 while the slot is free, else FREAD or FWRITE, plus FBIN
              for a binary file
     _fflag   FEND once the end of the file has been read, FERR once a
              record could not be written
     _fpos    the position in the slot's record buffer: the next byte to
              give (128: the record is used up) or to fill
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
char _fmode[4], _fflag[4];
int _fpos[4], _frecno[4];
char _ffcb[144], _fbuf[512];

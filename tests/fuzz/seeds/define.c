/* Macros that build on others, expand to nothing or are defined again after use. */
#define SIZE 10
#define TWICE SIZE+SIZE
#define EMPTY
#define LONGNAME1 5
int a[SIZE], b[TWICE];
main() { a[LONGNAME2] = EMPTY 1; return SIZE; }
#define SIZE 20

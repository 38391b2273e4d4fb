/* count.h: what the two modules of the counter share. The storage of
   total is defined by the first module (quindle --globals); the other
   module refers to it. */
#define LIMIT 10
int total;

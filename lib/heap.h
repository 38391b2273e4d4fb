/* The state of alloc and free, defined in heap.c.

   The heap runs from _eop() (the end of the program) up to _htop, and
   grows upwards towards the stack. It is made of blocks one after the
   other; each begins with a word that holds its size in bytes, the word
   included, always even and at least 4. The low bit of that word is 1
   while the block is in use. alloc gives the address just after the word.
   The free blocks are also chained, in the order of their addresses,
   through their second word, from _hfree (0 ends the chain). No free
   block touches another one, nor _htop: free joins them. */
int *_hfree;
char *_hbase, *_htop;

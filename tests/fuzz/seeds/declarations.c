/* Globals of both basic types, where count and Count differ only in case. */
char c, *p, buf[10];
int n, *q, table[3], list[];
int count, Count;

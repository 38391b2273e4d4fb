/* main needs the globals from both sides of the three includes. */
int before;
#include in.c
#include missing.h
#include locked.h
int after;
main() { return before + after; }

#include in.c
#include in.c
#include heap.h

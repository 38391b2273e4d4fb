#include files.h

/* The formatting that printf and its family share (format.c). */
int _format(int (*sink)(int, void *), void *where, const char *format, va_list ap);

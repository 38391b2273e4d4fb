/* The formatting that printf and its family share (format.c). */
int _format(int (*put)(int, void *), void *to, const char *format, va_list ap);

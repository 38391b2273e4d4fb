/* A C89 main calling a V1.2 module (v12.c) and the C library. */
int putdec(int n);
int puts(const char *s);
int strlen(const char *s);
int toupper(int c);
int v12sum(int a, int b);
int v12fill(char *buffer, int c);

int shared = 5;
char buffer[8];

int main(void)
{
    int i;
    putdec(v12sum(30, 12));
    puts("");
    putdec(shared);
    puts("");
    v12fill(buffer, 'k');
    for (i = 0; buffer[i] != 0; i++)
        buffer[i] = (char) toupper(buffer[i]);
    puts(buffer);
    putdec(strlen(buffer));
    puts("");
    return shared;
}

/* A C89 module for a V1.2 main: its own static state, the main's global. */
int strlen(const char *s);
extern int total;

static int calls;

static int note(void) { return ++calls; }

int twice(int n)
{
    note();
    return n + n;
}

int count(const char *s, int c)
{
    int k, found = 0;
    note();
    for (k = 0; k < strlen(s); k++)
        if (s[k] == c)
            found++;
    total += found * 100;
    return found;
}

int counted(void) { return calls; }

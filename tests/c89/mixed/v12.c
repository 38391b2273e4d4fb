/* A V1.2 module: its globals are defined by the C89 main. */
int shared;

v12sum(a, b) int a, b; {
    shared = shared + 1;
    return a + b;
}

v12fill(buffer, c) char *buffer; int c; {
    int i;
    i = 0;
    while (i < 3) {
        buffer[i] = c + i;
        i++;
    }
    buffer[i] = 0;
    return i;
}

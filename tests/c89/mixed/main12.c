/* A V1.2 main calling a C89 module (c89.c), which calls the library. */
int total;

main() {
    int n;
    n = twice(21);
    putdec(n);
    puts("");
    putdec(count("hello, world", 'o'));
    puts("");
    putdec(total);
    puts("");
    putdec(counted());
    puts("");
    return 3;
}

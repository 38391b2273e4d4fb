/* sort.c: writes the lines of a text file to the console in order, byte
   by byte (as sort does with LC_ALL=C). The lines are kept in memory from
   alloc, so the file may be as large as the memory between the program
   and the stack; lines up to MAXLINE characters.
       A>SORT NAMES.TXT
   Gives 0, or 1 when the file cannot be opened or does not fit in memory,
   2 for a wrong command. */
#define MAXLINE 1000

char text[1001];
int *lines, count, room;

main(argc, argv)
int argc, *argv;
{
    int f, i;
    if (argc != 2) {
        puts("usage: sort FILE");
        return 2;
    }
    f = fopen(argv[1], "r");
    if (f == 0) {
        putstr("sort: cannot open ");
        puts(argv[1]);
        return 1;
    }
    count = 0;
    room = 0;
    while (readline(f))
        if (keep() == 0) {
            puts("sort: the file does not fit in memory");
            return 1;
        }
    fclose(f);
    order();
    i = 0;
    while (i < count)
        puts(lines[i++]);
    return 0;
}

/* the next line of file f into text, without its line end; 0 at the end */
readline(f)
int f;
{
    int c, n;
    n = 0;
    while ((c = getc(f)) != -1) {
        if (c == 10)
            break;
        if (n < MAXLINE)
            text[n++] = c;
    }
    text[n] = 0;
    if (c == -1)
        if (n == 0)
            return 0;
    return 1;
}

/* text copied into a block of its own, and its address into lines, which
   grows by doubling; 0 when memory runs out */
keep()
{
    char *copy;
    int *more;
    if (count == room) {
        if (room == 0)
            room = 64;
        else
            room = room * 2;
        more = alloc(room * 2);
        if (more == 0)
            return 0;
        if (count)
            memcpy(more, lines, count * 2);
        free(lines);
        lines = more;
    }
    copy = alloc(strlen(text) + 1);
    if (copy == 0)
        return 0;
    strcpy(copy, text);
    lines[count++] = copy;
    return 1;
}

/* Shell's sort of lines[0] to lines[count - 1] by strcmp */
order()
{
    int gap, i, j, t;
    gap = 1;
    while (gap < count / 3)
        gap = gap * 3 + 1;
    while (gap > 0) {
        i = gap;
        while (i < count) {
            t = lines[i];
            j = i;
            while (j >= gap) {
                if (strcmp(lines[j - gap], t) <= 0)
                    break;
                lines[j] = lines[j - gap];
                j = j - gap;
            }
            lines[j] = t;
            i++;
        }
        gap = gap / 3;
    }
}

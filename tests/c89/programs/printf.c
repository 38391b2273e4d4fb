/* printf's formats against the host's printf: every conversion with its
   flags, widths and precisions (also given by *) at the limits of 16-bit
   numbers; strings with precisions; %% and %n; the counts that printf and
   sprintf give; vsprintf, vprintf and vfprintf behind functions of the
   program's own. */
#include <stdarg.h>
#include <stdio.h>

static const char *signed_formats[] = {
    "%d", "%i", "%5d", "%-7d|", "%07d", "%+d", "% d", "%+ d", "%-+7d|", "%.3d", "%8.3d", "%-8.3d|",
    "%08.3d", "%+08d", "% 08d", "%.0d", "%.0i|", "%+.0d", "%.7d", "%1d", "%hd", "%-08d|",
};
static const int signed_values[] = {0, 1, -1, 32767, -32767 - 1, 100, -99};

static const char *unsigned_formats[] = {
    "%u", "%o", "%x", "%X", "%#o", "%#x", "%#X", "%8x", "%-8X|", "%08o", "%.6x", "%#.6x", "%#08x", "%#8X",
    "%-#8o|", "%.0u", "%.0x|", "%#.0o", "%#.0x|", "%+u", "% u", "%hu", "%hx", "%5.3u",
};
static const unsigned unsigned_values[] = {0, 1, 7, 8, 255, 32767, 32768u, 65535u};

static const char *string_formats[] = {
    "%s", "%.0s", "%.3s", "%10s", "%-10s|", "%10.2s", "%-10.2s|", "%.20s", "%1s", "%s%s",
};
static const char *string_values[] = {"", "a", "hello world"};

static const char *char_formats[] = {"%c", "%3c", "%-3c|", "%c%c", "[%1c]"};
static const char char_values[] = {'A', ' ', '~', '0'};

#define COUNT(a) (int) (sizeof (a) / sizeof (a)[0])

/* A function of the program's own that formats into its buffer. */
static char line[200];

static int format_line(const char *format, ...)
{
    va_list ap;
    int n;
    va_start(ap, format);
    n = vsprintf(line, format, ap);
    va_end(ap);
    return n;
}

/* A report with a prefix, through vprintf and vfprintf. */
static int report(int to_file, const char *format, ...)
{
    va_list ap;
    int n;
    va_start(ap, format);
    printf("report: ");
    n = to_file ? vfprintf(stdout, format, ap) : vprintf(format, ap);
    va_end(ap);
    return n;
}

/* Each format with each value of its kind (d, u, s or c), and the count
   that printf gives; the value is given twice, for formats of two
   conversions. */
static void rows(const char **formats, int count, int kind)
{
    int f, v, n = 0;
    for (f = 0; f < count; f++) {
        printf("%-10s", formats[f]);
        for (v = 0; ; v++) {
            if (kind == 'd' && v < COUNT(signed_values))
                n = printf(formats[f], signed_values[v], signed_values[v]);
            else if (kind == 'u' && v < COUNT(unsigned_values))
                n = printf(formats[f], unsigned_values[v]);
            else if (kind == 's' && v < COUNT(string_values))
                n = printf(formats[f], string_values[v], string_values[v]);
            else if (kind == 'c' && v < COUNT(char_values))
                n = printf(formats[f], char_values[v], char_values[v]);
            else
                break;
            printf(" (%d) ", n);
        }
        printf("\n");
    }
}

int main(void)
{
    int v, n, a, b;
    short h;
    rows(signed_formats, COUNT(signed_formats), 'd');
    rows(unsigned_formats, COUNT(unsigned_formats), 'u');
    rows(string_formats, COUNT(string_formats), 's');
    rows(char_formats, COUNT(char_formats), 'c');

    /* Widths and precisions given by *: a negative width is the - flag, a
       negative precision none at all. */
    for (v = -8; v <= 8; v += 4) {
        printf("[%*d] [%-*d] [%.*d] [%*.*d] [%*s] [%.*s] [%*.*x]\n", v, 42, v, -42, v, 7, v, v, -5, v, "ab", v,
               "abcdef", 6, v, 255u);
    }

    /* %% and %n. */
    n = printf("100%% %5d%%%n|%hn|\n", 3, &a, &h);
    printf("%d %d %d\n", n, a, h);
    n = printf("%n%n", &a, &b);
    printf("%d %d %d\n", n, a, b);

    /* sprintf's count and its closing 0; vsprintf behind the program's own
       function. */
    n = sprintf(line, "%s=%d%c", "x", -32767 - 1, '!');
    printf("%s %d\n", line, n);
    n = sprintf(line, "");
    printf("[%s] %d\n", line, n);
    n = format_line("%05u|%-6x|%s", 65535u, 0xbeefu, "end");
    printf("%s %d\n", line, n);
    n = format_line("%s %s %s %d %d %d %d %d %d", "many", "more", "args", 1, 2, 3, 4, 5, 6);
    printf("%s %d\n", line, n);

    n = report(0, "%d+%d=%d\n", 2, 3, 5);
    printf("%d\n", n);
    n = report(1, "%s, %c%c\n", "file", 'o', 'k');
    printf("%d\n", n);
    n = fprintf(stdout, "%s %u\n", "to stdout", 40000u);
    printf("%d\n", n);
    return 0;
}

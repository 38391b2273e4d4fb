/* _format(put, to, format, ap): the formatting of printf and its family.
   Writes the text that format and the arguments at ap make, one character
   at a time through put(c, to), and gives the number of characters
   written, or -1 as soon as put gives a negative value.

   A conversion is %, flags (- + space # 0), a width (digits or *), a
   precision (. and digits or *), a length (h or l) and one of d i u o x X
   c s p n %. A long (%ld, %lu, %lo, %lx) is two argument words, the low
   one at the lower address; this module computes with 16-bit words only.
   A conversion the library does not have (%f, %e, %g and any other
   letter), and one that the end of the format cuts short, is written as it
   stands, taking no argument. */
#include <stdarg.h>
#include "format.h"

#define LEFT 1
#define PLUS 2
#define SPACE 4
#define ALT 8
#define ZERO 16

/* The state of the one formatting under way (nothing that it calls
   formats again), kept in statics, which the 8080 reaches in far fewer
   bytes than through a pointer: where the characters go and how many
   went, and the conversion's flags, width and precision (-1: none). */
static int (*put)(int, void *);
static void *to;
static int count;
static int failed;
static int flags;
static int width;
static int precision;

static void emit(int c)
{
    if (failed)
        return;
    if (put(c, to) < 0)
        failed = 1;
    else
        count++;
}

static void repeat(int c, int n)
{
    while (n-- > 0)
        emit(c);
}

/* prefix (a sign, 0x), zeros, the n characters of body, padded to the
   width with blanks on the left, on the right (-) or with zeros after the
   prefix (0). */
static void field(const char *prefix, int zeros, const char *body, int n)
{
    int pad = width - zeros - n;
    const char *p;
    for (p = prefix; *p; p++)
        pad--;
    if (pad > 0 && (flags & (LEFT | ZERO)) == ZERO) {
        zeros += pad;
        pad = 0;
    }
    if (!(flags & LEFT))
        repeat(' ', pad);
    while (*prefix)
        emit(*prefix++);
    repeat('0', zeros);
    while (n-- > 0)
        emit(*body++);
    if (flags & LEFT)
        repeat(' ', pad);
}

/* The 32-bit number hi:lo divided by base (2 to 16): the quotient left in
   hi:lo, the remainder given. The low word is divided a byte at a time,
   so that no step needs more than 16 bits. */
static unsigned hi, lo;

static unsigned divide(unsigned base)
{
    unsigned r, t, q;
    if (hi == 0) {
        r = lo % base;
        lo /= base;
        return r;
    }
    r = hi % base;
    hi /= base;
    t = r << 8 | lo >> 8;
    q = t / base;
    t = (t % base) << 8 | (lo & 255);
    lo = q << 8 | t / base;
    return t % base;
}

/* The number hi:lo (its magnitude; negative tells the sign) in the
   conversion c: d (signed decimal), u, o, x or X. */
static void number(int c, int negative)
{
    char digits[12];
    char *p = digits + sizeof digits;
    const char *letters = c == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    unsigned base = c == 'o' ? 8 : c == 'x' || c == 'X' ? 16 : 10;
    const char *prefix = "";
    int nonzero = (hi | lo) != 0;
    int zeros;
    while (hi | lo)
        *--p = letters[divide(base)];
    if (precision >= 0)
        flags &= ~ZERO;
    else
        precision = 1;
    zeros = precision - (int) (digits + sizeof digits - p);
    if (zeros < 0)
        zeros = 0;
    if (c == 'o' && (flags & ALT) && zeros == 0)
        zeros = 1;
    if (c == 'd') {
        if (negative)
            prefix = "-";
        else if (flags & PLUS)
            prefix = "+";
        else if (flags & SPACE)
            prefix = " ";
    } else if ((flags & ALT) && nonzero && c != 'o') {
        prefix = c == 'X' ? "0X" : "0x";
    }
    field(prefix, zeros, p, (int) (digits + sizeof digits - p));
}

/* The characters from first up to end, as they stand. */
static void verbatim(const char *first, const char *end)
{
    while (first < end)
        emit(*first++);
}

/* The format's next character, and the next argument. */
static const char *at;
static va_list args;

/* A width or precision written in digits at at; a larger one than an int
   holds stays at 32767. */
static int digits(void)
{
    int n = 0;
    while (*at >= '0' && *at <= '9') {
        int d = *at++ - '0';
        n = n > (32767 - d) / 10 ? 32767 : n * 10 + d;
    }
    return n;
}

/* A long argument: two words, the low one at the lower address. */
static void take_long(void)
{
    args -= 4;
    lo = ((unsigned *) (void *) args)[0];
    hi = ((unsigned *) (void *) args)[1];
}

/* The flags, in the order of their bits. */
static const char flag_letters[] = "-+ #0";

int _format(int (*sink)(int, void *), void *where, const char *format, va_list ap)
{
    const char *start;
    const char *text;
    char one;
    int length, n;
    put = sink;
    to = where;
    count = 0;
    failed = 0;
    args = ap;
    for (at = format; *at && !failed; at++) {
        if (*at != '%') {
            emit(*at);
            continue;
        }
        start = at++;
        flags = 0;
        for (;; at++) {
            for (n = 0; flag_letters[n] && flag_letters[n] != *at; n++)
                ;
            if (!flag_letters[n])
                break;
            flags |= 1 << n;
        }
        if (*at == '*') {
            at++;
            width = va_arg(args, int);
            if (width < 0) {
                flags |= LEFT;
                width = width == -32767 - 1 ? 32767 : -width;
            }
        } else {
            width = digits();
        }
        precision = -1;
        if (*at == '.') {
            at++;
            if (*at == '*') {
                at++;
                precision = va_arg(args, int);
                if (precision < 0)
                    precision = -1;
            } else {
                precision = digits();
            }
        }
        length = 0;
        if (*at == 'h' || *at == 'l')
            length = *at++;
        switch (*at) {
        case 'd':
        case 'i':
            if (length == 'l') {
                take_long();
            } else {
                lo = (unsigned) va_arg(args, int);
                hi = (int) lo < 0 ? 0xffffu : 0;
            }
            n = (int) hi < 0;
            if (n) {
                lo = 0 - lo;
                hi = ~hi + (lo == 0);
            }
            number('d', n);
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (length == 'l') {
                take_long();
            } else {
                lo = va_arg(args, unsigned);
                hi = 0;
            }
            number(*at, 0);
            break;
        case 'p':
            /* An address as four hexadecimal digits, in capitals. */
            lo = (unsigned) va_arg(args, void *);
            hi = 0;
            flags &= LEFT;
            precision = 4;
            number('X', 0);
            break;
        case 'c':
            one = (char) va_arg(args, int);
            flags &= ~ZERO;
            field("", 0, &one, 1);
            break;
        case 's':
            text = va_arg(args, const char *);
            if (text == 0)
                text = "(null)";
            for (n = 0; (precision < 0 || n < precision) && text[n]; n++)
                ;
            flags &= ~ZERO;
            field("", 0, text, n);
            break;
        case 'n':
            if (length == 'l') {
                /* a long: the count, widened with its sign */
                unsigned *words = va_arg(args, unsigned *);
                words[0] = (unsigned) count;
                words[1] = count < 0 ? 0xffffu : 0;
            } else {
                *va_arg(args, int *) = count;
            }
            break;
        case '%':
            emit('%');
            break;
        case 0:
            /* The format ends inside the conversion. */
            verbatim(start, at);
            at--;
            break;
        default:
            verbatim(start, at + 1);
            break;
        }
    }
    return failed ? -1 : count;
}

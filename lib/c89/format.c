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

/* Where the characters go, and how many went. */
struct sink {
    int (*put)(int, void *);
    void *to;
    int count;
    int failed;
};

/* A conversion's flags, width and precision (-1: none given). */
struct spec {
    int flags;
    int width;
    int precision;
};

static void emit(struct sink *out, int c)
{
    if (out->failed)
        return;
    if (out->put(c, out->to) < 0)
        out->failed = 1;
    else
        out->count++;
}

static void repeat(struct sink *out, int c, int n)
{
    while (n-- > 0)
        emit(out, c);
}

/* prefix (a sign, 0x), zeros, the n characters of body, padded to the
   width with blanks on the left, on the right (-) or with zeros after the
   prefix (0). */
static void field(struct sink *out, const struct spec *s, const char *prefix, int zeros, const char *body, int n)
{
    int pad = s->width - zeros - n;
    const char *p;
    for (p = prefix; *p; p++)
        pad--;
    if (pad > 0 && (s->flags & (LEFT | ZERO)) == ZERO) {
        zeros += pad;
        pad = 0;
    }
    if (!(s->flags & LEFT))
        repeat(out, ' ', pad);
    while (*prefix)
        emit(out, *prefix++);
    repeat(out, '0', zeros);
    while (n-- > 0)
        emit(out, *body++);
    if (s->flags & LEFT)
        repeat(out, ' ', pad);
}

/* The 32-bit number hi:lo divided by base (2 to 16): the quotient left in
   hi:lo, the remainder given. The low word is divided a byte at a time,
   so that no step needs more than 16 bits. */
static unsigned divide(unsigned *hi, unsigned *lo, unsigned base)
{
    unsigned r, t, q;
    if (*hi == 0) {
        r = *lo % base;
        *lo /= base;
        return r;
    }
    r = *hi % base;
    *hi /= base;
    t = r << 8 | *lo >> 8;
    q = t / base;
    t = (t % base) << 8 | (*lo & 255);
    *lo = q << 8 | t / base;
    return t % base;
}

/* The number hi:lo (its magnitude; negative tells the sign) in the
   conversion c: d (signed decimal), u, o, x or X. */
static void number(struct sink *out, struct spec *s, int c, unsigned hi, unsigned lo, int negative)
{
    char digits[12];
    char *p = digits + sizeof digits;
    const char *letters = c == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    unsigned base = c == 'o' ? 8 : c == 'x' || c == 'X' ? 16 : 10;
    const char *prefix = "";
    int nonzero = (hi | lo) != 0;
    int zeros;
    while (hi | lo)
        *--p = letters[divide(&hi, &lo, base)];
    if (s->precision >= 0)
        s->flags &= ~ZERO;
    else
        s->precision = 1;
    zeros = s->precision - (int) (digits + sizeof digits - p);
    if (zeros < 0)
        zeros = 0;
    if (c == 'o' && (s->flags & ALT) && zeros == 0)
        zeros = 1;
    if (c == 'd') {
        if (negative)
            prefix = "-";
        else if (s->flags & PLUS)
            prefix = "+";
        else if (s->flags & SPACE)
            prefix = " ";
    } else if ((s->flags & ALT) && nonzero && c != 'o') {
        prefix = c == 'X' ? "0X" : "0x";
    }
    field(out, s, prefix, zeros, p, (int) (digits + sizeof digits - p));
}

/* The characters from first up to end, as they stand. */
static void verbatim(struct sink *out, const char *first, const char *end)
{
    while (first < end)
        emit(out, *first++);
}

/* A width or precision written in digits; a larger one than an int holds
   stays at 32767. */
static int digits_at(const char **at)
{
    int n = 0;
    while (**at >= '0' && **at <= '9') {
        int d = *(*at)++ - '0';
        n = n > (32767 - d) / 10 ? 32767 : n * 10 + d;
    }
    return n;
}

int _format(int (*put)(int, void *), void *to, const char *format, va_list ap)
{
    struct sink out;
    struct spec s;
    const char *start;
    const char *text;
    char one;
    int length, n;
    unsigned hi, lo;
    out.put = put;
    out.to = to;
    out.count = 0;
    out.failed = 0;
    for (; *format && !out.failed; format++) {
        if (*format != '%') {
            emit(&out, *format);
            continue;
        }
        start = format++;
        s.flags = 0;
        for (;; format++) {
            if (*format == '-')
                s.flags |= LEFT;
            else if (*format == '+')
                s.flags |= PLUS;
            else if (*format == ' ')
                s.flags |= SPACE;
            else if (*format == '#')
                s.flags |= ALT;
            else if (*format == '0')
                s.flags |= ZERO;
            else
                break;
        }
        if (*format == '*') {
            format++;
            s.width = va_arg(ap, int);
            if (s.width < 0) {
                s.flags |= LEFT;
                s.width = s.width == -32767 - 1 ? 32767 : -s.width;
            }
        } else {
            s.width = digits_at(&format);
        }
        s.precision = -1;
        if (*format == '.') {
            format++;
            if (*format == '*') {
                format++;
                s.precision = va_arg(ap, int);
                if (s.precision < 0)
                    s.precision = -1;
            } else {
                s.precision = digits_at(&format);
            }
        }
        length = 0;
        if (*format == 'h' || *format == 'l')
            length = *format++;
        switch (*format) {
        case 'd':
        case 'i':
            if (length == 'l') {
                ap -= 4;
                lo = ((unsigned *) (void *) ap)[0];
                hi = ((unsigned *) (void *) ap)[1];
            } else {
                lo = (unsigned) va_arg(ap, int);
                hi = (int) lo < 0 ? 0xffffu : 0;
            }
            n = (int) hi < 0;
            if (n) {
                lo = 0 - lo;
                hi = ~hi + (lo == 0);
            }
            number(&out, &s, 'd', hi, lo, n);
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (length == 'l') {
                ap -= 4;
                lo = ((unsigned *) (void *) ap)[0];
                hi = ((unsigned *) (void *) ap)[1];
            } else {
                lo = va_arg(ap, unsigned);
                hi = 0;
            }
            number(&out, &s, *format, hi, lo, 0);
            break;
        case 'p':
            /* An address as four hexadecimal digits, in capitals. */
            lo = (unsigned) va_arg(ap, void *);
            s.flags &= LEFT;
            s.precision = 4;
            number(&out, &s, 'X', 0, lo, 0);
            break;
        case 'c':
            one = (char) va_arg(ap, int);
            s.flags &= ~ZERO;
            field(&out, &s, "", 0, &one, 1);
            break;
        case 's':
            text = va_arg(ap, const char *);
            if (text == 0)
                text = "(null)";
            for (n = 0; (s.precision < 0 || n < s.precision) && text[n]; n++)
                ;
            s.flags &= ~ZERO;
            field(&out, &s, "", 0, text, n);
            break;
        case 'n':
            if (length == 'l') {
                /* a long: the count, widened with its sign */
                unsigned *words = va_arg(ap, unsigned *);
                words[0] = (unsigned) out.count;
                words[1] = out.count < 0 ? 0xffffu : 0;
            } else {
                *va_arg(ap, int *) = out.count;
            }
            break;
        case '%':
            emit(&out, '%');
            break;
        case 0:
            /* The format ends inside the conversion. */
            verbatim(&out, start, format);
            format--;
            break;
        default:
            verbatim(&out, start, format + 1);
            break;
        }
    }
    return out.failed ? -1 : out.count;
}

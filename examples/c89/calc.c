/* calc: a calculator for 16-bit integers. Each line of its input is an
   expression with + - * / % ( ) and unary minus, or an assignment to one
   of the variables a to z (x = 2 * y); it prints the value, or what is
   wrong with the line. A C89 program:
       qcc -std=c89 -o CALC.COM calc.c */
#include <stdio.h>
#include <string.h>

#define LINE_MAX 80
#define MAX 32767
#define MIN (-MAX - 1)

enum kind { NUMBER, NAME, OPERATOR, END, BAD };

struct token {
    enum kind kind;
    int value;          /* a NUMBER's value, a NAME's letter 0 to 25 */
    char op;            /* an OPERATOR's character */
    int column;         /* where it begins, from 1 */
};

struct parser {
    const char *line;
    const char *at;     /* the next character to read */
    struct token token; /* the token under the cursor */
    const char *error;  /* the first fault found, or the null pointer */
    int error_column;
};

static int values[26];
static char known[26];

static void fail_at(struct parser *ps, int column, const char *message)
{
    if (ps->error == NULL) {
        ps->error = message;
        ps->error_column = column;
    }
}

/* A fault at the token under the cursor. */
static void fail(struct parser *ps, const char *message)
{
    fail_at(ps, ps->token.column, message);
}

static int is_letter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

/* Reads the next token of the line into ps->token. */
static void advance(struct parser *ps)
{
    struct token *t = &ps->token;
    const char *p = ps->at;
    while (*p == ' ' || *p == '\t')
        p++;
    t->column = (int) (p - ps->line) + 1;
    if (*p == '\0' || *p == '\n') {
        t->kind = END;
    } else if (*p >= '0' && *p <= '9') {
        t->kind = NUMBER;
        t->value = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            if (t->value > (MAX - (*p - '0')) / 10)
                t->kind = BAD;
            else
                t->value = t->value * 10 + (*p - '0');
        }
    } else if (is_letter(*p)) {
        t->kind = p[0] >= 'a' && p[0] <= 'z' && !is_letter(p[1]) ? NAME : BAD;
        t->value = *p - 'a';
        while (is_letter(*p))
            p++;
    } else if (strchr("+-*/%()=", *p) != NULL) {
        t->kind = OPERATOR;
        t->op = *p++;
    } else {
        t->kind = BAD;
        p++;
    }
    ps->at = p;
    if (t->kind == BAD) {
        const char *start = ps->line + t->column - 1;
        if (is_letter(*start))
            fail(ps, "the variables are the letters a to z");
        else if (*start >= '0' && *start <= '9')
            fail(ps, "number too large");
        else
            fail(ps, "unknown character");
    }
}

static int is_op(const struct parser *ps, char op)
{
    return ps->token.kind == OPERATOR && ps->token.op == op;
}

/* The magnitude of n, as unsigned (so that -32768 has one). */
static unsigned magnitude(int n)
{
    return n < 0 ? 0u - (unsigned) n : (unsigned) n;
}

/* a op b, or a fault (at the operator's column) when the result leaves
   -32768 to 32767. */
static int apply(struct parser *ps, char op, int column, int a, int b)
{
    switch (op) {
    case '+':
        if ((b > 0 && a > MAX - b) || (b < 0 && a < MIN - b))
            break;
        return a + b;
    case '-':
        if ((b < 0 && a > MAX + b) || (b > 0 && a < MIN + b))
            break;
        return a - b;
    case '*':
        if (a != 0 && magnitude(b) > ((a < 0) != (b < 0) ? 32768u : 32767u) / magnitude(a))
            break;
        return a * b;
    case '/':
    case '%':
        if (b == 0) {
            fail_at(ps, column, "division by zero");
            return 0;
        }
        if (b == -1)
            return op == '/' ? apply(ps, '-', column, 0, a) : 0;
        return op == '/' ? a / b : a % b;
    }
    fail_at(ps, column, "the result is out of range");
    return 0;
}

static int sum(struct parser *ps);

/* primary: a number, a variable, or ( sum ) */
static int primary(struct parser *ps)
{
    int v = 0;
    if (ps->token.kind == NUMBER) {
        v = ps->token.value;
    } else if (ps->token.kind == NAME) {
        if (!known[ps->token.value])
            fail(ps, "the variable has no value yet");
        v = values[ps->token.value];
    } else if (is_op(ps, '(')) {
        advance(ps);
        v = sum(ps);
        if (!is_op(ps, ')')) {
            fail(ps, "')' expected");
            return 0;
        }
    } else {
        fail(ps, "a number, a variable or '(' expected");
        return 0;
    }
    advance(ps);
    return v;
}

/* unary: - unary, + unary, or a primary */
static int unary(struct parser *ps)
{
    if (is_op(ps, '-')) {
        int column = ps->token.column;
        advance(ps);
        return apply(ps, '-', column, 0, unary(ps));
    }
    if (is_op(ps, '+')) {
        advance(ps);
        return unary(ps);
    }
    return primary(ps);
}

/* term: unary { * / % unary } */
static int term(struct parser *ps)
{
    int v = unary(ps);
    while (ps->error == NULL && (is_op(ps, '*') || is_op(ps, '/') || is_op(ps, '%'))) {
        char op = ps->token.op;
        int column = ps->token.column, right;
        advance(ps);
        right = unary(ps);
        if (ps->error == NULL)
            v = apply(ps, op, column, v, right);
    }
    return v;
}

/* sum: term { + - term } */
static int sum(struct parser *ps)
{
    int v = term(ps);
    while (ps->error == NULL && (is_op(ps, '+') || is_op(ps, '-'))) {
        char op = ps->token.op;
        int column = ps->token.column, right;
        advance(ps);
        right = term(ps);
        if (ps->error == NULL)
            v = apply(ps, op, column, v, right);
    }
    return v;
}

static void print_int(int n)
{
    unsigned u = magnitude(n);
    char digits[6];
    int k = 0;
    if (n < 0)
        putchar('-');
    do {
        digits[k++] = (char) ('0' + u % 10);
        u /= 10;
    } while (u > 0);
    while (k > 0)
        putchar(digits[--k]);
}

/* One line: [variable =] sum. */
static void calculate(const char *line)
{
    struct parser ps;
    int target = -1, v;
    ps.line = ps.at = line;
    ps.error = NULL;
    advance(&ps);
    if (ps.token.kind == END)
        return;
    if (ps.token.kind == NAME) {
        const char *back = ps.at;
        int letter = ps.token.value;
        advance(&ps);
        if (is_op(&ps, '=')) {
            target = letter;
            advance(&ps);
        } else {
            ps.at = back;
            ps.token.kind = NAME;
            ps.token.value = letter;
            ps.token.column = (int) (back - line);
        }
    }
    v = sum(&ps);
    if (ps.error == NULL && ps.token.kind != END)
        fail(&ps, "an operator expected");
    if (ps.error != NULL) {
        fputs("error at ", stdout);
        print_int(ps.error_column);
        fputs(": ", stdout);
        fputs((char *) ps.error, stdout);
        putchar('\n');
        return;
    }
    if (target >= 0) {
        values[target] = v;
        known[target] = 1;
        putchar('a' + target);
        fputs(" = ", stdout);
    }
    print_int(v);
    putchar('\n');
}

int main(void)
{
    char line[LINE_MAX];
    int c;
    while (fgets(line, LINE_MAX, stdin) != NULL) {
        if (strchr(line, '\n') == NULL && strlen(line) == LINE_MAX - 1) {
            while ((c = getchar()) != EOF && c != '\n')
                ;
            fputs("error: line longer than 78 characters\n", stdout);
            continue;
        }
        calculate(line);
    }
    return 0;
}

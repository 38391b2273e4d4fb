// Constants, string literals and the literal pool.
#include "expressions/constants.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "run/run.h"
#include "output/output.h"
#include "source/scanner.h"

namespace quindle {

std::array<char, literal_pool_size> literal_pool{};
int16_t literal_fill = 0;
int16_t literal_label = 0;
std::array<char, 2> quote_text{'"', 0};

// The last byte of the pool is kept for the NUL of the literal being read.
constexpr int literal_limit = literal_pool_size - 1;

// On the command line, C's hexadecimal constants are named (and read, so
// that nothing of them is left), and a leading 0, which C reads as octal,
// is warned of.
static unsigned hex_digit(char c) {
    int d = std::tolower(static_cast<unsigned char>(c));
    return static_cast<unsigned>(d <= '9' ? d - '0' : d - 'a' + 10);
}

[[gnu::cold]] static void note_c_number(int16_t& value) {
    int start = line_pos;
    if (!read_number(value)) return;
    const char* digits = source_line.data() + start;
    while (*digits == '+' || *digits == '-' || *digits == ' ') ++digits;
    if (digits[0] != '0') return;
    std::array<char, 200> message{};
    int c = current_char();
    if (c == 'x' || c == 'X') {
        const char* hex = cursor_text() + 1;
        unsigned v = 0;
        for (; std::isxdigit(static_cast<unsigned char>(*hex)) != 0; ++hex) v = (v * 16 + hex_digit(*hex)) & 0xFFFF;
        line_pos = static_cast<int16_t>(digits - source_line.data());
        std::snprintf(message.data(), message.size(),
                      "hexadecimal constants are not part of the V1.2 language; write %u for '%.*s'", v,
                      static_cast<int>(hex - digits), digits);
        report_error(message.data());
        line_pos = static_cast<int16_t>(hex - source_line.data());
        value = static_cast<int16_t>(v);
        return;
    }
    if (!is_digit(digits[1])) return;
    const char* end = cursor_text();
    int saved = line_pos;
    line_pos = static_cast<int16_t>(digits - source_line.data());
    std::snprintf(message.data(), message.size(), "'%.*s' is decimal %d in V1.2, not octal as in C",
                  static_cast<int>(end - digits), digits, value);
    report_warning(message.data());
    line_pos = static_cast<int16_t>(saved);
}

bool compile_constant(int16_t& value) {
    // A constant stands at the cursor or after the one blank that
    // preprocessing leaves between words.
    const char* at = cursor_text();
    if (command_mode && (at[0] == '0' || (at[0] == ' ' && at[1] == '0'))) {
        note_c_number(value);
        out_number_line("LXI H,"_op, value);
        return true;
    }
    if (read_number(value) || read_char_constant(value)) {
        out_number_line("LXI H,"_op, value);
    } else if (read_string_literal(value)) {
        gen_immediate();
        out_label_name(literal_label);
        out_char('+');
        out_decimal(value);
        out_newline();
    } else {
        return false;
    }
    return true;
}

// Each character shifts the previous one into the high byte, so only the
// last two count. A constant that the line end cuts off ends there.
bool read_char_constant(int16_t& value) {
    if (!match_text("'")) return false;
    uint16_t v = 0;
    for (;;) {
        int c = take_char();
        if (c == '\'' || c == 0) break;
        v = static_cast<uint16_t>((v & 255) * 256 + (c & 127));
    }
    value = static_cast<int16_t>(v);
    return true;
}

bool read_string_literal(int16_t& offset) {
    if (!match_text(quote_text.data())) return false;
    offset = literal_fill;
    while (current_char() != '"' && current_char() != 0) {
        if (literal_fill >= literal_limit) {
            report_error("string space exhausted");
            while (!match_text(quote_text.data())) {
                if (take_char() == 0) break;
            }
            return true;
        }
        literal_pool[static_cast<std::size_t>(literal_fill++)] = static_cast<char>(take_char());
    }
    take_char();
    if (literal_fill >= literal_pool_size) {
        // An empty literal met with the pool full shares the last NUL.
        report_error("string space exhausted");
        offset = literal_limit;
        return true;
    }
    literal_pool[static_cast<std::size_t>(literal_fill++)] = 0;
    return true;
}

void dump_literals() {
    if (literal_fill == 0) return;
    out_label_name(literal_label);
    out_colon();
    int i = 0;
    while (i < literal_fill) {
        gen_define_byte();
        for (int k = 1;; ++k) {
            out_decimal(static_cast<int16_t>(literal_pool[static_cast<std::size_t>(i)] & 127));
            ++i;
            if (k == 10 || i >= literal_fill) {
                out_newline();
                break;
            }
            out_char(',');
        }
    }
}

}  // namespace quindle

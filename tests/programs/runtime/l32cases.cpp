// l32cases ROUTINE: writes the case table that driver.a80 runs against one
// of the 32-bit routines of the C library (lib/l32*.a80), with the results
// that 32-bit two's-complement arithmetic gives.
//
// The expected values are computed here on the host from the rules the
// routines promise (long and unsigned long of 32 bits; division truncating
// toward zero with the remainder taking the dividend's sign, and x/0 = 0
// with remainder x; shift counts taken as unsigned 16-bit numbers, 32 or
// more shifting everything out), never from what the 8080 code does.
//
// A 32-bit left operand is pushed high word first, the right operand is in
// DE:HL; the driver checks that the routine leaves the stack as it was
// before the pushes.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using U32 = std::uint32_t;
using S32 = std::int32_t;

// The limits every routine meets (as bit patterns: 0FFFFFFFFH is both -1
// and 2^32-1), and a few ordinary values between them.
const std::vector<U32> values = {
    0,          1,          0xFFFFFFFF, 2,          0xFFFFFFFE, 7,          static_cast<U32>(-7),
    10,         static_cast<U32>(-10),  255,        256,        32767,      static_cast<U32>(-32767),
    static_cast<U32>(-32768), 32768,    65535,      65536,      static_cast<U32>(-65536), 65537,
    static_cast<U32>(-65537), 100000,   static_cast<U32>(-100000), 0x12345678, static_cast<U32>(-0x12345678),
    0x00FF00FF, 0xFF00FF00, 0x01000000, 0x7FFF0000, 1000000000, 0x7FFFFFFF, 0x80000000, 0x80000001,
};

// Shift counts: the edges of a byte, a word and a long, and counts that
// only an unsigned 16-bit reading makes large (-1 is 65535).
const std::vector<unsigned> shift_counts = {0,  1,  2,   7,   8,    9,     15,    16,    17,   23,
                                            24, 31, 32,  33,  255,  256,   4096,  32767, 32768, 65535};

// 16-bit values for the widening from int and unsigned int.
const std::vector<unsigned> words = {0, 1, 0xFFFF, 2, 127, 128, 255, 256, 0x7F00, 32767, 32768, 0x8001, 0xFFFE};

unsigned lo(U32 v) { return v & 0xFFFF; }
unsigned hi(U32 v) { return v >> 16; }

struct Case {
    std::string routine;  // the label to call
    std::string name;     // the name printed when the case fails
    int pushes;
    std::string push1;  // assembler operands, so that labels can stand here
    std::string push2;
    std::string de;
    std::string hl;
    unsigned want_hl;
    unsigned want_de;
    int flags;
};

enum { CHECK_DE = 1, A_FROM_HL = 2, IGNORE_HL = 4, CHECK_Z = 8, WANT_Z = 16 };

std::string num(unsigned w) { return std::to_string(w & 0xFFFF); }

using Binary = std::function<U32(U32, U32)>;


std::string upper(std::string s)
{
    for (char &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// The library's name for routine r ("ladd" is QZ_LADD).
std::string entry(const std::string &r) { return "QZ_" + upper(r); }

// Left pushed, right in DE:HL, the 32-bit result in DE:HL.
std::vector<Case> binary_cases(const std::string &r, const Binary &f)
{
    std::vector<Case> cases;
    for (U32 a : values)
        for (U32 b : values) {
            U32 want = f(a, b);
            cases.push_back({entry(r), r, 2, num(hi(a)), num(lo(a)), num(hi(b)), num(lo(b)), lo(want), hi(want),
                             CHECK_DE});
        }
    return cases;
}

// The same with an int result: HL = 1 or 0, DE not checked.
std::vector<Case> compare_cases(const std::string &r, const std::function<bool(U32, U32)> &f)
{
    std::vector<Case> cases;
    for (U32 a : values)
        for (U32 b : values)
            cases.push_back({entry(r), r, 2, num(hi(a)), num(lo(a)), num(hi(b)), num(lo(b)), f(a, b) ? 1u : 0u, 0, 0});
    return cases;
}

// The value pushed, the count in HL; DE holds junk that must not count.
std::vector<Case> shift_cases(const std::string &r, const std::function<U32(U32, unsigned)> &f)
{
    std::vector<Case> cases;
    for (U32 a : values)
        for (unsigned c : shift_counts) {
            U32 want = f(a, c);
            cases.push_back({entry(r), r, 2, num(hi(a)), num(lo(a)), num(0x5AA5), num(c), lo(want), hi(want), CHECK_DE});
        }
    return cases;
}

// DE:HL in, DE:HL out.
std::vector<Case> unary_cases(const std::string &r, const std::function<U32(U32)> &f)
{
    std::vector<Case> cases;
    for (U32 a : values) {
        U32 want = f(a);
        cases.push_back({entry(r), r, 0, "0", "0", num(hi(a)), num(lo(a)), lo(want), hi(want), CHECK_DE});
    }
    return cases;
}

S32 s32(U32 v) { return static_cast<S32>(v); }

U32 divide(U32 a, U32 b, bool is_signed, bool want_remainder)
{
    if (b == 0)
        return want_remainder ? a : 0;
    if (!is_signed)
        return want_remainder ? a % b : a / b;
    // In 64 bits -2^31 / -1 is 2^31, which wraps to -2^31 as the 8080 code
    // does.
    std::int64_t x = s32(a), y = s32(b);
    return static_cast<U32>(want_remainder ? x % y : x / y);
}

U32 shift_left(U32 a, unsigned c) { return c >= 32 ? 0 : a << c; }
U32 shift_right(U32 a, unsigned c) { return c >= 32 ? 0 : a >> c; }
U32 shift_arithmetic(U32 a, unsigned c) { return static_cast<U32>(s32(a) >> (c >= 32 ? 31 : c)); }

// Memory for the loads and stores: longs at even and odd addresses, and a
// scratch long between two guard bytes.
const char *memory_data =
    "TLONGS: DB 78H,56H,34H,12H, 0FFH,0FFH,0FFH,7FH, 00H,00H,00H,80H, 0FFH,0FFH,0FFH,0FFH\n"
    "        DB 01H,00H,00H,00H, 00H,00H,01H,00H\n"
    "TODD:   DB 0,21H,43H,65H,87H\n"
    "TGUARD1:\n"
    "        DB 5AH\n"
    "TSCR:   DB 0,0,0,0\n"
    "TGUARD2:\n"
    "        DB 0A5H\n";

std::vector<Case> memory_cases(const std::string &r)
{
    std::vector<Case> cases;
    if (r == "lget") {
        const U32 longs[] = {0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 1, 65536};
        for (int i = 0; i < 6; ++i)
            cases.push_back({"QZ_LGET", "lget", 0, "0", "0", num(0x5AA5), "TLONGS+" + std::to_string(4 * i),
                             lo(longs[i]), hi(longs[i]), CHECK_DE});
        cases.push_back({"QZ_LGET", "lget", 0, "0", "0", "0", "TODD+1", lo(0x87654321), hi(0x87654321), CHECK_DE});
        return cases;
    }
    // lput: each store keeps DE:HL and is read back as a long and byte by
    // byte (low byte first); the guard bytes around the scratch long stay.
    for (U32 v : {0x12345678u, 0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x000000FFu, 0x80000001u, 0x00010000u}) {
        cases.push_back({"QZ_LPUT", "lput", 1, "TSCR", "0", num(hi(v)), num(lo(v)), lo(v), hi(v), CHECK_DE});
        cases.push_back({"QZ_LGET", "lget", 0, "0", "0", "0", "TSCR", lo(v), hi(v), CHECK_DE});
        for (int b = 0; b < 4; ++b) {
            unsigned byte = (v >> (8 * b)) & 0xFF;
            cases.push_back({"CCGCHAR", "ccgchar", 0, "0", "0", "0", "TSCR+" + std::to_string(b),
                             byte < 128 ? byte : byte | 0xFF00, 0, 0});
        }
        cases.push_back({"CCGCHAR", "ccgchar", 0, "0", "0", "0", "TGUARD1", 0x5A, 0, 0});
        cases.push_back({"CCGCHAR", "ccgchar", 0, "0", "0", "0", "TGUARD2", 0xFFA5, 0, 0});
    }
    return cases;
}

std::vector<Case> cases_for(const std::string &r, bool &known)
{
    known = true;
    std::vector<Case> cases;
    if (r == "ladd")
        return binary_cases(r, [](U32 a, U32 b) { return a + b; });
    if (r == "lsub")
        return binary_cases(r, [](U32 a, U32 b) { return a - b; });
    if (r == "lmul")
        return binary_cases(r, [](U32 a, U32 b) { return static_cast<U32>(static_cast<std::uint64_t>(a) * b); });
    if (r == "ludiv")
        return binary_cases(r, [](U32 a, U32 b) { return divide(a, b, false, false); });
    if (r == "lumod")
        return binary_cases(r, [](U32 a, U32 b) { return divide(a, b, false, true); });
    if (r == "ldiv")
        return binary_cases(r, [](U32 a, U32 b) { return divide(a, b, true, false); });
    if (r == "lmod")
        return binary_cases(r, [](U32 a, U32 b) { return divide(a, b, true, true); });
    if (r == "land")
        return binary_cases(r, [](U32 a, U32 b) { return a & b; });
    if (r == "lor")
        return binary_cases(r, [](U32 a, U32 b) { return a | b; });
    if (r == "lxor")
        return binary_cases(r, [](U32 a, U32 b) { return a ^ b; });
    if (r == "leq")
        return compare_cases(r, [](U32 a, U32 b) { return a == b; });
    if (r == "lne")
        return compare_cases(r, [](U32 a, U32 b) { return a != b; });
    if (r == "llt")
        return compare_cases(r, [](U32 a, U32 b) { return s32(a) < s32(b); });
    if (r == "lle")
        return compare_cases(r, [](U32 a, U32 b) { return s32(a) <= s32(b); });
    if (r == "lgt")
        return compare_cases(r, [](U32 a, U32 b) { return s32(a) > s32(b); });
    if (r == "lge")
        return compare_cases(r, [](U32 a, U32 b) { return s32(a) >= s32(b); });
    if (r == "lult")
        return compare_cases(r, [](U32 a, U32 b) { return a < b; });
    if (r == "lule")
        return compare_cases(r, [](U32 a, U32 b) { return a <= b; });
    if (r == "lugt")
        return compare_cases(r, [](U32 a, U32 b) { return a > b; });
    if (r == "luge")
        return compare_cases(r, [](U32 a, U32 b) { return a >= b; });
    if (r == "lshl")
        return shift_cases(r, shift_left);
    if (r == "lshr")
        return shift_cases(r, shift_right);
    if (r == "lsar")
        return shift_cases(r, shift_arithmetic);
    if (r == "lneg")
        return unary_cases(r, [](U32 a) { return 0u - a; });
    if (r == "lcom")
        return unary_cases(r, [](U32 a) { return ~a; });
    if (r == "linc")
        return unary_cases(r, [](U32 a) { return a + 1; });
    if (r == "ldec")
        return unary_cases(r, [](U32 a) { return a - 1; });
    if (r == "ltst" || r == "lnot") {
        // ltst also answers in the zero flag, set exactly for 0.
        for (U32 a : values) {
            bool is_zero = a == 0;
            unsigned want = (r == "ltst") != is_zero ? 1 : 0;
            int flags = r == "ltst" ? CHECK_Z | (is_zero ? WANT_Z : 0) : 0;
            cases.push_back({entry(r), r, 0, "0", "0", num(hi(a)), num(lo(a)), want, 0, flags});
        }
        return cases;
    }
    if (r == "lsxt" || r == "luxt") {
        for (unsigned w : words) {
            U32 want = r == "lsxt" && w >= 0x8000 ? w | 0xFFFF0000 : w;
            cases.push_back({entry(r), r, 0, "0", "0", num(0x5AA5), num(w), lo(want), hi(want), CHECK_DE});
        }
        return cases;
    }
    if (r == "lsxc" || r == "luxc") {
        // The char in A; H holds junk that must not count.
        for (unsigned b = 0; b < 256; ++b) {
            U32 want = r == "lsxc" && b >= 128 ? b | 0xFFFFFF00 : b;
            cases.push_back({entry(r), r, 0, "0", "0", num(0x5AA5), num(0x3C00 + b), lo(want), hi(want),
                             CHECK_DE | A_FROM_HL});
        }
        return cases;
    }
    if (r == "lget" || r == "lput")
        return memory_cases(r);
    known = false;
    return cases;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: l32cases ROUTINE\n");
        return 2;
    }
    const std::string routine = argv[1];
    bool known = false;
    std::vector<Case> cases = cases_for(routine, known);
    if (!known) {
        std::fprintf(stderr, "l32cases: no cases for %s\n", routine.c_str());
        return 2;
    }
    std::printf("; Cases for %s, written by l32cases.\n", routine.c_str());
    std::printf("CASES:\n");
    std::vector<std::string> names;
    for (const Case &c : cases) {
        std::printf("        DW TN%s,%s,%d,%s,%s,%s,%s,%u,%u,%d\n", c.name.c_str(), c.routine.c_str(), c.pushes,
                    c.push1.c_str(), c.push2.c_str(), c.de.c_str(), c.hl.c_str(), c.want_hl & 0xFFFF,
                    c.want_de & 0xFFFF, c.flags);
        bool seen = false;
        for (const std::string &n : names)
            seen = seen || n == c.name;
        if (!seen)
            names.push_back(c.name);
    }
    std::printf("        DW 0\n");
    for (const std::string &n : names)
        std::printf("TN%s: DB \"%s\",0\n", n.c_str(), n.c_str());
    std::printf("%s", memory_data);
    return 0;
}

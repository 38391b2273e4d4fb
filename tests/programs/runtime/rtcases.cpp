// rtcases ROUTINE: writes the case table that driver.a80 runs against one
// run-time routine, with the results that 16-bit C arithmetic gives.
//
// The expected values are computed here on the host from the rules the
// library promises (16-bit two's-complement words; chars widened with their
// sign; division truncating toward zero with the remainder taking the
// dividend's sign, and x/0 = 0 with remainder x, for CCUDV unsigned; shift
// counts taken unsigned, 16 or more shifting everything out), never from
// what the 8080 code does.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Word = std::int16_t;

// The edges every two-operand routine meets, and a few ordinary values.
const std::vector<int> edge_values = {
    0,    1,     -1,    2,     -2,     3,      -3,     7,     -7,    10,     -10,    15,
    16,   17,    100,   -100,  127,    128,    -128,   255,   256,   -256,   1000,   -1000,
    4096, 16384, -16384, 32766, 32767, -32767, -32768, 12345, -12345, 21845, -21846, 0x7F00,
};

// Divisors: the edges, every power of two and its negation.
std::vector<int> divisors()
{
    std::vector<int> v = edge_values;
    for (int p = 4; p <= 16384; p *= 2) {
        v.push_back(p);
        v.push_back(-p);
    }
    v.push_back(-32768);
    // Byte divisors whose partial remainder passes 255 when doubled, and
    // word divisors just above a byte's.
    for (int d : {129, 200, 254, 257, 511, 4097, -255, -257})
        v.push_back(d);
    return v;
}

const std::vector<int> shift_counts = {0, 1, 2, 3, 7, 8, 9, 14, 15, 16, 17, 31, 255, 256, 4096, -1, -16, 32767, -32768};

Word word(long v) { return static_cast<Word>(static_cast<std::uint16_t>(v & 0xFFFF)); }
unsigned uword(long v) { return static_cast<unsigned>(v & 0xFFFF); }

struct Case {
    std::string de;  // assembler operands, so that labels can stand here
    std::string hl;
    long want_hl;
    long want_de;
    int flags;
};

enum { CHECK_DE = 1, A_FROM_HL = 2, IGNORE_HL = 4, KEEP_BC = 32 };

// Code compiled with -O keeps a local in BC across every routine but these
// three, which it saves BC around.
bool may_use_bc(const std::string &routine) { return routine == "ccmult" || routine == "ccdiv" || routine == "ccudv"; }

std::string num(long v) { return std::to_string(static_cast<long>(word(v))); }

using Binary = std::function<long(Word, Word)>;

std::vector<Case> binary_cases(const std::vector<int> &left, const std::vector<int> &right, const Binary &f)
{
    std::vector<Case> cases;
    for (int a : left)
        for (int b : right)
            cases.push_back({num(a), num(b), f(word(a), word(b)), 0, 0});
    return cases;
}

long divide(Word a, Word b, bool want_remainder)
{
    if (b == 0)
        return want_remainder ? a : 0;
    // -32768 / -1 does not fit: the quotient wraps to -32768, remainder 0.
    long q = static_cast<long>(a) / b;
    long r = static_cast<long>(a) % b;
    return want_remainder ? r : word(q);
}

long shift_left(Word a, Word count)
{
    unsigned c = uword(count);
    if (c >= 16)
        return 0;
    return word(static_cast<long>(uword(a) << c));
}

long shift_right(Word a, Word count)
{
    unsigned c = uword(count);
    if (c >= 16)
        return a < 0 ? -1 : 0;
    return a >> c;  // arithmetic for a signed operand
}

// Memory for the load and store routines: every byte value, a few words at
// even and odd addresses, and a scratch word between two guard bytes.
const char *memory_data =
    "TBYTES:\n"
    "        DB 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n"
    "        DB 16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31\n"
    "        DB 32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47\n"
    "        DB 48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63\n"
    "        DB 64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79\n"
    "        DB 80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95\n"
    "        DB 96,97,98,99,100,101,102,103,104,105,106,107,108,109,110,111\n"
    "        DB 112,113,114,115,116,117,118,119,120,121,122,123,124,125,126,127\n"
    "        DB 128,129,130,131,132,133,134,135,136,137,138,139,140,141,142,143\n"
    "        DB 144,145,146,147,148,149,150,151,152,153,154,155,156,157,158,159\n"
    "        DB 160,161,162,163,164,165,166,167,168,169,170,171,172,173,174,175\n"
    "        DB 176,177,178,179,180,181,182,183,184,185,186,187,188,189,190,191\n"
    "        DB 192,193,194,195,196,197,198,199,200,201,202,203,204,205,206,207\n"
    "        DB 208,209,210,211,212,213,214,215,216,217,218,219,220,221,222,223\n"
    "        DB 224,225,226,227,228,229,230,231,232,233,234,235,236,237,238,239\n"
    "        DB 240,241,242,243,244,245,246,247,248,249,250,251,252,253,254,255\n"
    "TWORDS: DB 34H,12H,0FFH,7FH,00H,80H,0FFH,0FFH,01H,00H,00H,01H\n"
    "TODD:   DB 0,0CDH,0ABH\n"
    "TGUARD1:\n"
    "        DB 5AH\n"
    "TSCR:   DB 0,0\n"
    "TGUARD2:\n"
    "        DB 0A5H\n";

std::vector<Case> cases_for(const std::string &routine, bool &known)
{
    known = true;
    const std::vector<int> &v = edge_values;
    std::vector<Case> cases;
    if (routine == "ccsub")
        return binary_cases(v, v, [](Word a, Word b) { return word(a - b); });
    if (routine == "ccmult")
        return binary_cases(v, v, [](Word a, Word b) { return word(static_cast<long>(a) * b); });
    if (routine == "ccor")
        return binary_cases(v, v, [](Word a, Word b) { return word(a | b); });
    if (routine == "ccxor")
        return binary_cases(v, v, [](Word a, Word b) { return word(a ^ b); });
    if (routine == "ccand")
        return binary_cases(v, v, [](Word a, Word b) { return word(a & b); });
    if (routine == "cceq")
        return binary_cases(v, v, [](Word a, Word b) { return a == b; });
    if (routine == "ccne")
        return binary_cases(v, v, [](Word a, Word b) { return a != b; });
    if (routine == "cclt")
        return binary_cases(v, v, [](Word a, Word b) { return a < b; });
    if (routine == "ccle")
        return binary_cases(v, v, [](Word a, Word b) { return a <= b; });
    if (routine == "ccgt")
        return binary_cases(v, v, [](Word a, Word b) { return a > b; });
    if (routine == "ccge")
        return binary_cases(v, v, [](Word a, Word b) { return a >= b; });
    if (routine == "ccult")
        return binary_cases(v, v, [](Word a, Word b) { return uword(a) < uword(b); });
    if (routine == "ccule")
        return binary_cases(v, v, [](Word a, Word b) { return uword(a) <= uword(b); });
    if (routine == "ccugt")
        return binary_cases(v, v, [](Word a, Word b) { return uword(a) > uword(b); });
    if (routine == "ccuge")
        return binary_cases(v, v, [](Word a, Word b) { return uword(a) >= uword(b); });
    if (routine == "ccasl")
        return binary_cases(v, shift_counts, shift_left);
    if (routine == "ccasr")
        return binary_cases(v, shift_counts, shift_right);
    if (routine == "ccdiv") {
        for (int a : v)
            for (int b : divisors())
                cases.push_back({num(a), num(b), divide(word(a), word(b), false), divide(word(a), word(b), true),
                                 CHECK_DE});
        return cases;
    }
    if (routine == "ccudv") {
        // Unsigned: the quotient in HL, the remainder in DE; x/0 = 0, x%0 = x.
        for (int a : v)
            for (int b : divisors()) {
                unsigned x = uword(a), y = uword(b);
                cases.push_back({num(a), num(b), y == 0 ? 0 : x / y, y == 0 ? x : x % y, CHECK_DE});
            }
        return cases;
    }
    if (routine == "cclsr")
        return binary_cases(v, shift_counts, [](Word a, Word count) {
            unsigned c = uword(count);
            return c >= 16 ? 0L : static_cast<long>(uword(a) >> c);
        });
    if (routine == "ccneg") {
        for (int a : v)
            cases.push_back({"0", num(a), word(-static_cast<long>(a)), 0, 0});
        return cases;
    }
    if (routine == "ccsxt") {
        for (int b = 0; b < 256; ++b)
            cases.push_back({"0", num(0x3C00 + b), static_cast<std::int8_t>(b), 0, A_FROM_HL});
        return cases;
    }
    if (routine == "ccgchar") {
        for (int b = 0; b < 256; ++b)
            cases.push_back({"0", "TBYTES+" + std::to_string(b), static_cast<std::int8_t>(b), 0, 0});
        return cases;
    }
    if (routine == "ccgint") {
        const long words[] = {0x1234, 0x7FFF, -32768, -1, 1, 256};
        for (int i = 0; i < 6; ++i)
            cases.push_back({"0", "TWORDS+" + std::to_string(2 * i), words[i], 0, 0});
        cases.push_back({"0", "TODD+1", word(0xABCD), 0, 0});
        return cases;
    }
    if (routine == "ccpint") {
        // Each store is read back as a word and byte by byte (low byte
        // first), and the guard bytes around the scratch word must stay.
        for (long value : {0x1234L, 0L, -1L, 32767L, -32768L, 0x00FFL, 0x8001L}) {
            cases.push_back({"TSCR", num(value), word(value), 0, 0});
            cases.push_back({"0", "TSCR", word(value), 0, 0});
            cases.push_back({"0", "TSCR+1", static_cast<std::int8_t>((uword(value) >> 8) & 0xFF), 0, 0});
            cases.push_back({"0", "TSCR", static_cast<std::int8_t>(uword(value) & 0xFF), 0, 0});
            cases.push_back({"0", "TGUARD1", 0x5A, 0, 0});
            cases.push_back({"0", "TGUARD2", static_cast<std::int8_t>(0xA5), 0, 0});
        }
        return cases;
    }
    if (routine == "ccgo") {
        cases.push_back({"1234", "-2", 0, 0, IGNORE_HL});
        return cases;
    }
    known = false;
    return cases;
}

std::string upper(std::string s)
{
    for (char &ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtcases ROUTINE\n");
        return 2;
    }
    const std::string routine = argv[1];
    bool known = false;
    std::vector<Case> cases = cases_for(routine, known);
    if (!known) {
        std::fprintf(stderr, "rtcases: no cases for %s\n", routine.c_str());
        return 2;
    }
    std::printf("; Cases for %s, written by rtcases.\n", routine.c_str());
    std::printf("CASES:\n");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        std::string name = routine;
        if (routine == "ccpint") {
            // Cases 2 to 6 of each group of six read the store back.
            switch (i % 6) {
            case 0: name = "ccpint"; break;
            case 1: name = "ccgint"; break;
            default: name = "ccgchar"; break;
            }
        }
        int flags = c.flags | (may_use_bc(routine) ? 0 : KEEP_BC);
        // Nothing is pushed for a 16-bit routine.
        std::printf("        DW TN%s,%s,0,0,0,%s,%s,%ld,%ld,%d\n", name.c_str(), upper(name).c_str(), c.de.c_str(),
                    c.hl.c_str(), static_cast<long>(word(c.want_hl)), static_cast<long>(word(c.want_de)), flags);
    }
    std::printf("        DW 0\n");
    for (const char *n : {"ccpint", "ccgint", "ccgchar"})
        if (routine == "ccpint" || routine == n)
            std::printf("TN%s: DB \"%s\",0\n", n, n);
    if (routine != "ccpint" && routine != "ccgint" && routine != "ccgchar")
        std::printf("TN%s: DB \"%s\",0\n", routine.c_str(), routine.c_str());
    std::printf("%s", memory_data);
    return 0;
}

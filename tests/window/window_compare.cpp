// Feeds the instruction lines of assembly files (the compiler's output
// without -O) through the compiler's indexed optimizer window (handing on
// its lines as they leave, and holding them back) and through the plain
// one, and reports where their outputs differ.
//
//     window_compare FILE...
//     window_compare --generated SEED LINES
//
// The second form feeds both windows a generated stream of about LINES
// lines instead: the rules' own lines (mostly whole patterns to find, with
// their names given one value each, at times one line alone), their
// numbers, labels and operands drawn from the edges that matter (the
// limits of a word and of a byte, numbers too long, operands with "$",
// names of every length up to lines too long for the window), and now and
// then a label, which writes the window out.
//
// Exit status: 0 when both give the same lines for every file, 1 when they
// differ (the first difference of each file is shown), 2 when a file cannot
// be read.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "optimizer/optimizer.h"
#include "optimizer/plain.h"

namespace {

using Lines = std::vector<std::string>;

Lines sunk;
void keep_line(const quindle::WindowText* lines, int count) {
    for (int i = 0; i < count; ++i) sunk.emplace_back(lines[i].text.data(), static_cast<std::size_t>(lines[i].length));
}

// The lines of a text, without their line ends (CR LF or LF).
Lines lines_of(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The lines through one window; a line it does not take is shown between
// brackets where it let it through. With held set, the indexed window holds
// back the lines that leave it, in runs of a varying number of lines (as
// its thread does for each block of records).
template <typename Start, typename Take, typename Flush>
Lines through(const Lines& in, Start start, Take take, Flush flush, bool held = false) {
    sunk.clear();
    start(keep_line);
    std::mt19937 random(7);
    int run = 0;
    for (const std::string& line : in) {
        if (held && run == 0) {
            quindle::optimizer_hold_lines(false);
            quindle::optimizer_hold_lines(true);
            run = std::uniform_int_distribution<int>(1, 400)(random);
        }
        --run;
        if (!take(line.data(), static_cast<int>(line.size()))) sunk.push_back("[" + line + "]");
    }
    flush();
    if (held) quindle::optimizer_hold_lines(false);
    return sunk;
}

// A pattern line with its names filled in from values (one per letter).
std::string filled(const char* pattern, const std::vector<std::string>& values) {
    std::string line;
    for (const char* at = pattern; *at != 0; ++at) {
        const char* close = *at == '{' ? std::strchr(at, '}') : nullptr;
        if (close == nullptr) {
            line += *at;
            continue;
        }
        // The name is the last letter inside ({k}, {lo:k+1} -> k).
        char name = 'S';
        for (const char* c = at + 1; c < close; ++c) {
            if ((*c >= 'a' && *c <= 'z' && !(c + 1 < close && c[1] == ':')) || (*c >= 'A' && *c <= 'Z')) {
                name = *c;
                break;
            }
        }
        line += values[static_cast<std::size_t>(name >= 'a' ? name - 'a' : 26 + name - 'A')];
        at = close;
    }
    return line;
}

Lines generated_lines(unsigned seed, int count) {
    static const char* const numbers[] = {"0",     "1",      "2",     "-1",     "-2",     "3",   "4",    "8",
                                          "127",   "128",    "-128",  "-129",   "126",    "255", "256",  "32767",
                                          "32766", "-32768", "-32767", "32768", "-32769", "65535", "123456", "007",
                                          "-0",    "12",     "-"};
    static const char* const labels[] = {"CC1", "CC22", "CC333", "CC0", "CC1234567", "CC", "CCX"};
    static const char* const operands[] = {"X",   "NAME", "CC5",   "L$+2", "12", "-1", "A,B",
                                           "SP",  "H",    "CC7+1", "Y",    "NAME+2"};
    std::mt19937 random(seed);
    auto pick = [&random](auto& table) {
        return table[std::uniform_int_distribution<std::size_t>(0, std::size(table) - 1)(random)];
    };
    auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    Lines lines;
    while (static_cast<int>(lines.size()) < count) {
        std::vector<std::string> values(52);
        for (int i = 0; i < 26; ++i) values[static_cast<std::size_t>(i)] = pick(numbers);
        for (int i = 26; i < 52; ++i) {
            std::string& value = values[static_cast<std::size_t>(i)];
            if (i == 26 + 'L' - 'A' || i == 26 + 'M' - 'A') {
                value = pick(labels);
            } else if (chance(70)) {
                value = pick(operands);
            } else {
                // A name short, or long enough to bring a line near the
                // longest the window takes, or past it.
                std::size_t length = chance(50) ? std::uniform_int_distribution<std::size_t>(0, 6)(random)
                                                : std::uniform_int_distribution<std::size_t>(28, 38)(random);
                value = "N" + std::string(length, 'X');
            }
        }
        const quindle::Rule& rule = quindle::rules[std::uniform_int_distribution<int>(0, quindle::rule_count - 1)(random)];
        const auto& side = chance(80) ? rule.find : rule.replace;
        bool whole = chance(85);
        std::size_t first = whole ? 0 : std::uniform_int_distribution<std::size_t>(0, 3)(random);
        for (std::size_t i = first; i < side.size() && side[i] != nullptr; ++i) {
            lines.push_back("\t" + filled(side[i], values));
            if (!whole) break;
        }
        if (chance(3)) lines.push_back("CC9:");
    }
    return lines;
}

// The first difference of two windows' lines for the input named name;
// true when they agree.
bool agree(const char* name, const char* which, const Lines& indexed, const Lines& plain) {
    if (indexed == plain) return true;
    std::size_t k = 0;
    while (k < indexed.size() && k < plain.size() && indexed[k] == plain[k]) ++k;
    std::cerr << name << ": the windows differ at output line " << k + 1 << ": " << which << " \""
              << (k < indexed.size() ? indexed[k] : "(end)") << "\", plain \""
              << (k < plain.size() ? plain[k] : "(end)") << "\"\n";
    return false;
}

// The indexed window, handing on its lines as they leave and holding them
// back, against the plain one.
bool same_lines(const char* name, const Lines& in) {
    auto take = [](const char* line, int length) { return quindle::optimizer_line(line, length); };
    Lines indexed = through(in, quindle::start_optimizer, take, quindle::optimizer_flush);
    Lines held = through(in, quindle::start_optimizer, take, quindle::optimizer_flush, true);
    Lines plain =
        through(in, quindle::plain::start_optimizer, quindle::plain::optimizer_line, quindle::plain::optimizer_flush);
    return agree(name, "indexed", indexed, plain) && agree(name, "held back", held, plain);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--generated") {
        auto seed = static_cast<unsigned>(std::stoul(argv[2]));
        if (!same_lines("generated lines", generated_lines(seed, std::stoi(argv[3])))) return 1;
        std::cout << "window_compare: both windows gave the same lines\n";
        return 0;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::cerr << argv[i] << ": cannot read\n";
            return 2;
        }
        std::ostringstream text;
        text << file.rdbuf();
        if (!same_lines(argv[i], lines_of(text.str()))) status = 1;
    }
    if (status == 0) std::cout << "window_compare: both windows gave the same lines\n";
    return status;
}

// The window and the matching of rules against it, indexed so that the work
// for each line is about the rules that can match there, not the whole
// table.
//
// It gives exactly the plain window's output (plain.cpp: the same rules,
// tried in the same order, the same capacities). What is made faster:
//   - each line entering the window is keyed once (see the index below),
//     the keys of the texts seen last kept by their head; for every place
//     in a rule and every key the rules whose line there can match are
//     known beforehand as bit sets, so a place's candidates are an
//     intersection of sets, and only they are matched in full; a line whose
//     key ends no rule is done at once;
//   - after a replacement only the matches that can reach into the lines
//     it put in are looked for, from the places where they can end, while
//     that is known to find every match (see all_matches_new);
//   - the rules' pattern lines are taken apart into pieces once
//     (pieces.h), and the key of a made line is known from its pattern
//     where its text before the first name decides it;
//   - the lines live in a longer store with a moving start, so a line
//     leaving the window moves nothing; fixed replacement lines are made
//     once.
#include <bit>
#include <cstdint>
#include <cstring>

#include "optimizer/matching.h"
#include "optimizer/optimizer.h"
#include "optimizer/pieces.h"

namespace quindle {

bool optimize_code = false;
bool keep_bc = false;

namespace {

using namespace peephole;

// ---- The window ------------------------------------------------------------------
//
// Line i of the window is store[window_base + i]; window_base never passes
// store_capacity - window_capacity, so every line of a full window lies in
// the store. The lines that have left the window and are not yet handed to
// the sink lie before it, from store[handed_to] on. Each call that takes a
// line hands them on before it returns, unless lines are held back
// (optimizer_hold_lines): then they go in one go when the window moves back
// to the store's start, at a flush and when the holding ends, so that a
// line leaving the window costs no call of the sink each time.

constexpr int store_capacity = 4 * window_capacity;
std::array<WindowLine, store_capacity> store{};
int window_base = 0;
WindowLine* window_start = store.data();  // &store[window_base]
int window_fill = 0;
int handed_to = 0;
bool holding_lines = false;
LineSink line_sink = nullptr;

WindowLine& line_at(int i) { return window_start[i]; }

void set_window_base(int base) {
    window_base = base;
    window_start = store.data() + base;
}

// The lines that have left the window go to the sink. They count as handed
// on before the sink sees them, so that a sink that comes back here (a
// failed write ends in a flush) does not hand them on again; no line enters
// the store meanwhile, so theirs stay as they were.
void hand_on() {
    int from = handed_to;
    int to = window_base;
    handed_to = to;
    if (line_sink != nullptr && to > from) line_sink(&store[static_cast<std::size_t>(from)], to - from);
}

// Moves the window to the store's start, the lines before it handed on
// first.
[[gnu::noinline]] void move_window_back() {
    hand_on();
    std::memmove(&store[0], &store[static_cast<std::size_t>(window_base)],
                 static_cast<std::size_t>(window_fill) * sizeof(WindowLine));
    set_window_base(0);
    handed_to = 0;
}

// ---- The index of the rules ----------------------------------------------------------
//
// Every line gets a key: the number of the rules' pattern line without
// names that it is ("PUSH H", "CALL CCEQ", ...), else the number of the
// longest text before a name in a pattern line that it begins with
// ("LXI H,", "JZ "), else none. What a rule's pattern line can match
// depends on the key alone: a line without names matches exactly the lines
// of its own key; a line with names needs the line to begin with its text
// before the first name. So for each place in a rule and each key the rules
// whose line there can match are known before any matching, as bit sets;
// a place's candidates are the intersection of its lines' sets, and only
// those are matched in full.

// The keys: pattern lines without names, then the texts before a name.
constexpr int key_capacity = 200;
std::array<const char*, key_capacity> key_texts{};
std::array<int, key_capacity> key_lengths{};
int literal_count = 0;  // keys 0 .. literal_count - 1 are whole lines
int key_count = 0;      // the texts before a name follow
constexpr int no_key = key_capacity;  // a line that is neither

// A text's first 16 bytes as two words, those past its end 0: most texts
// are told apart, and every key's text before a name found, by comparing
// words.
struct Head {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const Head&) const = default;
};
constexpr int head_bytes = 16;

// The words that keep the first n bytes of a head, n = 0 to head_bytes.
std::array<Head, head_bytes + 1> head_masks{};

Head words_of(const char* bytes) {
    Head head;
    std::memcpy(&head.low, bytes, 8);
    std::memcpy(&head.high, bytes + 8, 8);
    return head;
}

void make_head_masks() {
    for (int n = 0; n <= head_bytes; ++n) {
        std::array<char, head_bytes> bytes{};
        for (int i = 0; i < n; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(0xFF);
        head_masks[static_cast<std::size_t>(n)] = words_of(bytes.data());
    }
}

// The head of a text that has head_bytes readable (a window line's text).
Head head_of(const char* text, int length) {
    Head head = words_of(text);
    const Head& mask = head_masks[static_cast<std::size_t>(length < head_bytes ? length : head_bytes)];
    head.low &= mask.low;
    head.high &= mask.high;
    return head;
}

Head padded_head_of(const char* text, int length) {
    std::array<char, head_bytes> copy{};
    std::memcpy(copy.data(), text, static_cast<std::size_t>(length < head_bytes ? length : head_bytes));
    return words_of(copy.data());
}

std::array<Head, key_capacity> key_heads{};
// For a text before a name: the words that keep its length of bytes.
std::array<Head, key_capacity> key_masks{};
// The texts before a name by their first character, each character's
// longest first: prefix_keys[prefix_start[c]] up to prefix_start[c + 1].
std::array<int, 129> prefix_start{};
std::array<int, key_capacity> prefix_keys{};

// An open-addressed table of whole-line keys + 1 (0: empty), by a hash of
// the head and the length.
constexpr int literal_slots = 512;
std::array<int16_t, literal_slots> literal_table{};
static_assert(key_capacity < literal_slots / 2, "the table stays sparse");

uint32_t slot_of(const Head& head, int length) {
    uint64_t h = head.low * 0x9E3779B97F4A7C15u ^ head.high * 0xC2B2AE3D27D4EB4Fu ^ static_cast<uint64_t>(length);
    // The top bits: every byte of the head reaches them.
    return static_cast<uint32_t>(h >> 54);
}

bool is_key_text(int k, const char* text, int length) {
    return key_lengths[static_cast<std::size_t>(k)] == length &&
           std::memcmp(key_texts[static_cast<std::size_t>(k)], text, static_cast<std::size_t>(length)) == 0;
}

[[gnu::always_inline]] inline int find_literal(const char* text, int length, const Head& head) {
    for (uint32_t slot = slot_of(head, length);; ++slot) {
        int entry = literal_table[slot % literal_slots];
        if (entry == 0) return -1;
        auto k = static_cast<std::size_t>(entry - 1);
        if (key_heads[k] == head && key_lengths[k] == length &&
            (length <= head_bytes || std::memcmp(key_texts[k] + head_bytes, text + head_bytes,
                                                 static_cast<std::size_t>(length - head_bytes)) == 0)) {
            return entry - 1;
        }
    }
}

// The key of a line's text found from its head by the tables above.
int look_up_key(const char* text, int length, const Head& head) {
    int k = find_literal(text, length, head);
    if (k >= 0) return k;
    auto c = static_cast<std::size_t>(text[0] & 127);
    for (int i = prefix_start[c]; i < prefix_start[c + 1]; ++i) {
        auto q = static_cast<std::size_t>(prefix_keys[static_cast<std::size_t>(i)]);
        if (key_lengths[q] <= length && (head.low & key_masks[q].low) == key_heads[q].low &&
            (head.high & key_masks[q].high) == key_heads[q].high) {
            return static_cast<int>(q);
        }
    }
    return no_key;
}

// The keys of the texts seen last, by a hash of head and length: the
// generated code says the same few lines again and again, and a text of at
// most head_bytes is known by its head and length alone. An entry of
// length 0 is empty (no line is empty).
struct KnownKey {
    Head head;
    int length = 0;
    int key = 0;
};
constexpr int known_slots = 1024;
std::array<KnownKey, known_slots> known_keys{};

// The key of a line's text as known_keys holds it, or -1 when it is to be
// looked up (head_bytes of the text readable).
[[gnu::always_inline]] inline int known_key_of(const char* text, int length) {
    Head head;
    std::memcpy(&head.low, text, 8);
    if (length <= 8) {
        head.low &= head_masks[static_cast<std::size_t>(length)].low;
        const KnownKey& known = known_keys[slot_of(head, length) % known_slots];
        return known.length == length && known.head.low == head.low && known.head.high == 0 ? known.key : -1;
    }
    if (length > head_bytes) return -1;
    head = head_of(text, length);
    const KnownKey& known = known_keys[slot_of(head, length) % known_slots];
    return known.length == length && known.head == head ? known.key : -1;
}

// The key of a line's text (head_bytes of it readable).
[[gnu::always_inline]] inline int key_of(const char* text, int length) {
    if (length <= 8) {
        // Most lines: the head is one word, the other 0.
        Head head;
        std::memcpy(&head.low, text, 8);
        head.low &= head_masks[static_cast<std::size_t>(length)].low;
        KnownKey& known = known_keys[slot_of(head, length) % known_slots];
        if (known.length == length && known.head.low == head.low && known.head.high == 0) return known.key;
        known = {head, length, look_up_key(text, length, head)};
        return known.key;
    }
    Head head = head_of(text, length);
    if (length > head_bytes) return look_up_key(text, length, head);
    KnownKey& known = known_keys[slot_of(head, length) % known_slots];
    if (known.length == length && known.head == head) return known.key;
    known = {head, length, look_up_key(text, length, head)};
    return known.key;
}

// The length of a pattern line's text before its first name, or -1 when it
// has none.
int text_before_name(const char* pattern) {
    const char* brace = std::strchr(pattern, '{');
    return brace == nullptr ? -1 : static_cast<int>(brace - pattern);
}

// Enters a key's text unless it is there; false when the table is full.
bool enter_key(const char* text, int length, int from, int to) {
    for (int k = from; k < to; ++k) {
        if (is_key_text(k, text, length)) return true;
    }
    if (key_count == key_capacity) return false;
    key_texts[static_cast<std::size_t>(key_count)] = text;
    key_lengths[static_cast<std::size_t>(key_count)] = length;
    ++key_count;
    return true;
}


// A set of rules, one bit for each.
struct RuleSet {
    std::array<uint64_t, rule_capacity / 64> words{};
    void add(int k) { words[static_cast<std::size_t>(k / 64)] |= uint64_t{1} << (k % 64); }
    void add_all(const RuleSet& other) {
        for (std::size_t w = 0; w < words.size(); ++w) words[w] |= other.words[w];
    }
    // Keeps the members of other only; false when none is left.
    bool keep(const RuleSet& other) {
        uint64_t any = 0;
        for (std::size_t w = 0; w < words.size(); ++w) any |= words[w] &= other.words[w];
        return any != 0;
    }
    bool meets(const RuleSet& other) const {
        uint64_t any = 0;
        for (std::size_t w = 0; w < words.size(); ++w) any |= words[w] & other.words[w];
        return any != 0;
    }
};

std::array<int, rule_capacity> rule_lengths{};
std::array<int, rule_capacity> replace_lengths{};
// The replacement lines without names, made once: fixed_replacements[r][i]
// is the number of rule r's replacement line i in fixed_lines, or -1.
constexpr int fixed_capacity = 128;
std::array<WindowLine, fixed_capacity> fixed_lines{};
int fixed_count = 0;
std::array<std::array<int16_t, rule_lines>, rule_capacity> fixed_replacements{};
// The rules' pattern lines as pieces, to find and to put in; and the key of
// each replacement line with names when its text before the first name
// decides it, else -1.
std::array<std::array<PatternPieces, rule_lines>, rule_capacity> find_shapes{};
std::array<std::array<PatternPieces, rule_lines>, rule_capacity> replace_shapes{};
std::array<std::array<int16_t, rule_lines>, rule_capacity> made_keys{};
// Bit i set: the rule's line i has names (it is matched in full).
std::array<uint32_t, rule_capacity> named_lines{};
// Bit k set: the rule may bind or read the name of the k-th letter (a or
// A).
std::array<uint32_t, rule_capacity> rule_names{};
// The rule has conditions for conditions_hold to look at: a range, or a
// PUSH B or POP B, which keep_bc forbids.
std::array<bool, rule_capacity> has_conditions{};
// may_end[key]: some rule's last line may be a line of that key; ending[key]
// those rules (by_end[0][key] within fits_end[rule_lines]).
std::array<bool, key_capacity + 1> may_end{};
std::array<RuleSet, key_capacity + 1> ending{};
// Bit p of may_end_after[key] set: some rule may end with a line of key
// after one of key p (ending[key] meets by_end[1][p]); a line that has
// another line before it in the window and whose pair has no bit ends no
// rule.
constexpr int key_words = (key_capacity + 1 + 63) / 64;
std::array<std::array<uint64_t, key_words>, key_capacity + 1> may_end_after{};
int indexed_rules = 0;
int longest_rule = 0;
bool index_failed = false;  // the rules outgrew a capacity: every rule is matched in full
// The rules in the order they are tried where their last line is the
// window's newest: the longest first (it starts earliest), then by table
// order. Sets "by end" number their rules this way, sets "by start" by
// table order.
std::array<int, rule_capacity> end_order{};
// by_start[i][key]: the rules that may have the line of that key at their
// line i (every rule shorter than i + 1); by_end[j][key] the same for their
// j-th line from the end.
std::array<std::array<RuleSet, key_capacity + 1>, rule_lines> by_start{};
std::array<std::array<RuleSet, key_capacity + 1>, rule_lines> by_end{};
// fits_start[n], fits_end[n]: the rules of at most n lines.
std::array<RuleSet, rule_lines + 1> fits_start{};
std::array<RuleSet, rule_lines + 1> fits_end{};
// longer_end[n]: the rules of more than n lines (numbered in end_order);
// once a place's candidates have none of them left, the lines looked at
// have decided every candidate.
std::array<RuleSet, rule_lines + 1> longer_end{};
bool index_made = false;

// A pattern line with what the index asks of it again and again.
struct PatternLine {
    const char* text = nullptr;
    int before = -1;  // its text before the first name, or -1 when it has none
    int length = 0;
};

PatternLine pattern_line(const char* text) {
    return {text, text_before_name(text), static_cast<int>(std::strlen(text))};
}

// The pattern line can match a line of this key.
bool may_match(const PatternLine& pattern, int key) {
    int before = pattern.before;
    if (index_failed || key == no_key) return before >= 0 || index_failed;
    if (key < literal_count) {
        // A line without names matches the one text that it is.
        if (before < 0) return is_key_text(key, pattern.text, pattern.length);
        int n = key_lengths[static_cast<std::size_t>(key)];
        // Most keys differ from the pattern's text before its first name.
        if (n < before || std::memcmp(key_texts[static_cast<std::size_t>(key)], pattern.text,
                                      static_cast<std::size_t>(before)) != 0) {
            return false;
        }
        WindowLine line;
        std::memcpy(line.text.data(), key_texts[static_cast<std::size_t>(key)], static_cast<std::size_t>(n));
        line.length = n;
        Bindings fresh;
        return match_line(line, pattern.text, fresh);
    }
    // A line beginning with the key's text, and with no longer one (a text
    // before a name too long to be a key may be there).
    if (before > head_bytes) return true;
    return before >= 0 && before <= key_lengths[static_cast<std::size_t>(key)] &&
           std::memcmp(pattern.text, key_texts[static_cast<std::size_t>(key)], static_cast<std::size_t>(before)) == 0;
}

void enter_keys() {
    for (int r = 0; r < indexed_rules && !index_failed; ++r) {
        for (int i = 0; i < rule_lengths[static_cast<std::size_t>(r)]; ++i) {
            const char* line = rules[r].find[static_cast<std::size_t>(i)];
            if (text_before_name(line) < 0 && !enter_key(line, static_cast<int>(std::strlen(line)), 0, key_count)) {
                index_failed = true;
            }
        }
    }
    literal_count = key_count;
    for (int k = 0; k < literal_count; ++k) {
        auto q = static_cast<std::size_t>(k);
        key_heads[q] = padded_head_of(key_texts[q], key_lengths[q]);
        uint32_t slot = slot_of(key_heads[q], key_lengths[q]);
        while (literal_table[slot % literal_slots] != 0) ++slot;
        literal_table[slot % literal_slots] = static_cast<int16_t>(k + 1);
    }
    for (int r = 0; r < indexed_rules && !index_failed; ++r) {
        for (int i = 0; i < rule_lengths[static_cast<std::size_t>(r)]; ++i) {
            const char* line = rules[r].find[static_cast<std::size_t>(i)];
            int before = text_before_name(line);
            if (before >= 0 && before <= head_bytes && !enter_key(line, before, literal_count, key_count)) {
                index_failed = true;
            }
        }
    }
}

// The heads and masks of the texts before a name, and their order by first
// character (a first character of 128 or more shares a place with the one
// 128 below, as a line's does).
void head_keys() {
    make_head_masks();
    for (int k = literal_count; k < key_count; ++k) {
        auto q = static_cast<std::size_t>(k);
        key_heads[q] = padded_head_of(key_texts[q], key_lengths[q]);
        key_masks[q] = head_masks[static_cast<std::size_t>(key_lengths[q])];
    }
    int n = 0;
    for (int c = 0; c < 128; ++c) {
        prefix_start[static_cast<std::size_t>(c)] = n;
        for (int length = head_bytes; length > 0; --length) {
            for (int k = literal_count; k < key_count; ++k) {
                auto q = static_cast<std::size_t>(k);
                if (key_lengths[q] == length && (key_texts[q][0] & 127) == c) prefix_keys[static_cast<std::size_t>(n++)] = k;
            }
        }
    }
    prefix_start[128] = n;
}

// Every letter within braces in the rule's lines, to find and to put in,
// and in its conditions: all the names it can bind or read (a letter that
// is no name, as "lo" in {lo:k}, costs a needless clearing, nothing more).
uint32_t names_of_rule(const Rule& rule) {
    uint32_t names = 0;
    auto note = [&names](char c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) names |= 1u << ((c | 0x20) - 'a');
    };
    for (int i = 0; i < rule_lines; ++i) {
        for (const char* line : {rule.find[static_cast<std::size_t>(i)], rule.replace[static_cast<std::size_t>(i)]}) {
            bool inside = false;
            for (const char* at = line; at != nullptr && *at != 0; ++at) {
                if (*at == '{' || *at == '}') inside = *at == '{';
                if (inside) note(*at);
            }
        }
    }
    for (const Range& range : rule.when) note(range.name);
    return names;
}

// The key of every line that begins with the text before a replacement
// line's first name (a line made from it always has more after that text),
// or -1 when it depends on what follows: when a key's text is longer and
// begins with it. Else it is the longest text before a name that the text
// begins with, as key_of finds it.
int key_after(const char* text, int before) {
    if (before <= 0 || before > head_bytes) return -1;
    for (int k = 0; k < key_count; ++k) {
        auto q = static_cast<std::size_t>(k);
        if (key_lengths[q] > before && std::memcmp(key_texts[q], text, static_cast<std::size_t>(before)) == 0) return -1;
    }
    int found = no_key;
    for (int k = literal_count; k < key_count; ++k) {
        auto q = static_cast<std::size_t>(k);
        int n = key_lengths[q];
        if (n >= 1 && n <= before && std::memcmp(key_texts[q], text, static_cast<std::size_t>(n)) == 0 &&
            (found == no_key || n > key_lengths[static_cast<std::size_t>(found)])) {
            found = k;
        }
    }
    return found;
}

// Every pattern line of the rules taken apart into pieces.
void make_shapes() {
    for (int r = 0; r < indexed_rules; ++r) {
        auto q = static_cast<std::size_t>(r);
        for (int i = 0; i < rule_lines; ++i) {
            auto j = static_cast<std::size_t>(i);
            made_keys[q][j] = -1;
            if (i < rule_lengths[q]) find_shapes[q][j] = find_pieces(rules[r].find[j]);
            if (i < replace_lengths[q]) {
                const char* line = rules[r].replace[j];
                replace_shapes[q][j] = replace_pieces(line);
                made_keys[q][j] = static_cast<int16_t>(key_after(line, text_before_name(line)));
            }
        }
    }
}

// The fixed replacement lines, each made once and keyed.
void make_fixed_lines() {
    for (int r = 0; r < indexed_rules; ++r) {
        int n = pattern_length(rules[r].replace);
        replace_lengths[static_cast<std::size_t>(r)] = n;
        for (int i = 0; i < rule_lines; ++i) {
            int16_t& fixed = fixed_replacements[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            fixed = -1;
            const char* pattern = i < n ? rules[r].replace[static_cast<std::size_t>(i)] : nullptr;
            if (pattern == nullptr || text_before_name(pattern) >= 0 || fixed_count == fixed_capacity) continue;
            WindowLine& line = fixed_lines[static_cast<std::size_t>(fixed_count)];
            if (!build_line(pattern, Bindings{}, line)) continue;
            line.key = key_of(line.text.data(), line.length);
            fixed = static_cast<int16_t>(fixed_count++);
        }
    }
}

[[gnu::noinline]] void make_index() {
    if (index_made) return;
    indexed_rules = rule_count < rule_capacity ? rule_count : rule_capacity;
    index_failed = rule_count > rule_capacity;
    for (int r = 0; r < indexed_rules; ++r) {
        int length = pattern_length(rules[r].find);
        rule_lengths[static_cast<std::size_t>(r)] = length;
        for (int i = 0; i < length; ++i) {
            const char* line = rules[r].find[static_cast<std::size_t>(i)];
            if (text_before_name(line) >= 0) named_lines[static_cast<std::size_t>(r)] |= 1u << i;
        }
        rule_names[static_cast<std::size_t>(r)] = names_of_rule(rules[r]);
        has_conditions[static_cast<std::size_t>(r)] = parks_in_bc(rules[r]) || rules[r].when[0].name != 0 ||
                                                     rules[r].when[1].name != 0;
        if (length > longest_rule) longest_rule = length;
    }
    enter_keys();
    head_keys();
    make_fixed_lines();
    make_shapes();
    // shorter_start[i], shorter_end[i]: the rules of at most i lines, which
    // may have a line of any key at their line i.
    std::array<RuleSet, rule_lines> shorter_start{};
    std::array<RuleSet, rule_lines> shorter_end{};
    int n = 0;
    for (int length = longest_rule; length > 0; --length) {
        for (int r = 0; r < indexed_rules; ++r) {
            if (rule_lengths[static_cast<std::size_t>(r)] == length) end_order[static_cast<std::size_t>(n++)] = r;
        }
    }
    for (int e = 0; e < n; ++e) {
        int r = end_order[static_cast<std::size_t>(e)];
        int length = rule_lengths[static_cast<std::size_t>(r)];
        const char* first = rules[r].find[0];
        // A rule whose first line begins with a name is never tried (the
        // plain window finds rules by their first character).
        bool tried = first[0] != '{' && first[0] != 0;
        for (int shorter = 0; shorter < length; ++shorter) longer_end[static_cast<std::size_t>(shorter)].add(e);
        for (int fill = length; fill <= rule_lines; ++fill) {
            if (!tried) continue;
            fits_start[static_cast<std::size_t>(fill)].add(r);
            fits_end[static_cast<std::size_t>(fill)].add(e);
        }
        std::array<PatternLine, rule_lines> lines{};
        for (int i = 0; i < length; ++i) lines[static_cast<std::size_t>(i)] = pattern_line(rules[r].find[static_cast<std::size_t>(i)]);
        for (int key = 0; key <= key_capacity; ++key) {
            if (key >= key_count && key != no_key) continue;
            auto k = static_cast<std::size_t>(key);
            for (int i = 0; i < length; ++i) {
                if (may_match(lines[static_cast<std::size_t>(i)], key)) {
                    by_start[static_cast<std::size_t>(i)][k].add(r);
                    by_end[static_cast<std::size_t>(length - 1 - i)][k].add(e);
                }
            }
        }
        for (int i = length; i < rule_lines; ++i) {
            shorter_start[static_cast<std::size_t>(i)].add(r);
            shorter_end[static_cast<std::size_t>(i)].add(e);
        }
    }
    for (int key = 0; key <= key_capacity; ++key) {
        if (key >= key_count && key != no_key) continue;
        auto k = static_cast<std::size_t>(key);
        for (std::size_t i = 0; i < rule_lines; ++i) {
            by_start[i][k].add_all(shorter_start[i]);
            by_end[i][k].add_all(shorter_end[i]);
        }
        ending[k] = by_end[0][k];
        may_end[k] = ending[k].keep(fits_end[static_cast<std::size_t>(rule_lines)]);
    }
    for (int key = 0; key <= key_capacity; ++key) {
        if (!may_end[static_cast<std::size_t>(key)]) continue;
        for (int before = 0; before <= key_capacity; ++before) {
            if (ending[static_cast<std::size_t>(key)].meets(by_end[1][static_cast<std::size_t>(before)])) {
                may_end_after[static_cast<std::size_t>(key)][static_cast<std::size_t>(before / 64)] |= uint64_t{1}
                                                                                                      << (before % 64);
            }
        }
    }
    index_made = true;
}

// ---- Matching and replacing ----------------------------------------------------------

// keep_bc as it was when the window's newest line was made.
bool bc_kept = false;

// A candidate's pattern line begins with the text a line of this key
// begins with, when the text before its first name was a key or fell in
// one's text (see may_match): the key is one, the text is no longer than a
// head, and the index is whole.
bool lead_by_key(int key, const PatternPieces& pattern) {
    return key != no_key && !index_failed && pattern.lead <= head_bytes;
}

// The rule, a candidate at start, matches there in full: the lines without
// names are known to agree by the key, the others are matched.
bool matches_at(int r, int start, Bindings& bound) {
    const Rule& rule = rules[r];
    // Only the names of this rule can have been bound before.
    for (uint32_t names = rule_names[static_cast<std::size_t>(r)]; names != 0; names &= names - 1) {
        bound[static_cast<std::size_t>(std::countr_zero(names))].bound = false;
    }
    int length = rule_lengths[static_cast<std::size_t>(r)];
    uint32_t named = index_failed ? (1u << length) - 1 : named_lines[static_cast<std::size_t>(r)];
    for (; named != 0; named &= named - 1) {
        int i = std::countr_zero(named);
        const WindowLine& line = line_at(start + i);
        const PatternPieces& pattern = find_shapes[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
        if (!match_pieces(line, pattern, bound, lead_by_key(line.key, pattern))) return false;
    }
    return !has_conditions[static_cast<std::size_t>(r)] || conditions_hold(rule, bound, bc_kept);
}

[[gnu::always_inline]] inline void number_line(WindowLine& line) { line.key = key_of(line.text.data(), line.length); }

// The lines the last replacement put in: from start up to end (the place
// where lines were taken out, when it put in none).
struct Change {
    int start = 0;
    int end = 0;
};
Change changed;

// True while every match in the window ends with its newest line or takes
// in a line the last replacement put there (or spans the place where it
// took lines out): only a replacement refused for want of room leaves an
// older match standing. Set again when the window is empty.
bool all_matches_new = true;

// What a match bound; matches_at clears what a rule may bind, so the
// names of other rules are never read.
Bindings match_bindings{};

// The lines a replacement makes, before they go into the window (kept here
// rather than made anew, and cleared, for every replacement tried).
std::array<WindowLine, rule_lines> made_lines{};

// Puts the rule's replacement in place of its lines from start. The new
// lines are made first, so that a replacement that cannot be written leaves
// the window as it was.
bool replace_at(int r, int start, const Bindings& bound) {
    int count = rule_lengths[static_cast<std::size_t>(r)];
    std::array<WindowLine, rule_lines>& made = made_lines;
    int n = replace_lengths[static_cast<std::size_t>(r)];
    const std::array<int16_t, rule_lines>& fixed = fixed_replacements[static_cast<std::size_t>(r)];
    for (int i = 0; i < n; ++i) {
        WindowLine& line = made[static_cast<std::size_t>(i)];
        if (fixed[static_cast<std::size_t>(i)] >= 0) continue;
        if (!build_pieces(replace_shapes[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)], bound, line)) {
            return false;
        }
        int key = made_keys[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
        if (key >= 0) {
            line.key = key;
        } else {
            number_line(line);
        }
    }
    int tail = window_fill - (start + count);
    if (start + n + tail > window_capacity) {
        // The match stays, and may be taken when the window has room.
        all_matches_new = false;
        return false;
    }
    if (n != count && tail != 0) {
        std::memmove(&line_at(start + n), &line_at(start + count), static_cast<std::size_t>(tail) * sizeof(WindowLine));
    }
    // The fixed lines come straight from where they were made once.
    for (int i = 0; i < n; ++i) {
        int f = fixed[static_cast<std::size_t>(i)];
        line_at(start + i) = f >= 0 ? fixed_lines[static_cast<std::size_t>(f)] : made[static_cast<std::size_t>(i)];
    }
    window_fill = start + n + tail;
    changed = {start, start + n};
    return true;
}

// Calls try_rule(k) for each member k of the set, in order, until it
// returns true.
template <typename Try>
bool first_of(const RuleSet& set, Try try_rule) {
    for (std::size_t w = 0; w < set.words.size(); ++w) {
        for (uint64_t bits = set.words[w]; bits != 0; bits &= bits - 1) {
            if (try_rule(static_cast<int>(w * 64) + std::countr_zero(bits))) return true;
        }
    }
    return false;
}

int room_from(int start) { return window_fill - start < rule_lines ? window_fill - start : rule_lines; }

// The rules (numbered in end_order) whose lines agree by their keys with
// the lines that end with the window's line last; false when there are
// none.
[[gnu::always_inline]] inline bool candidates_ending_at(int last, RuleSet& candidates) {
    auto key = static_cast<std::size_t>(line_at(last).key);
    if (!may_end[key]) return false;
    candidates = ending[key];
    int lines = rule_lines;
    if (last + 1 < rule_lines) {
        lines = last + 1;
        if (!candidates.keep(fits_end[static_cast<std::size_t>(lines)])) return false;
    }
    for (int j = 1; j < lines; ++j) {
        if (!candidates.meets(longer_end[static_cast<std::size_t>(j)])) break;
        if (!candidates.keep(by_end[static_cast<std::size_t>(j)][static_cast<std::size_t>(line_at(last - j).key)])) {
            return false;
        }
    }
    return true;
}

// The first rule, in the order of end_order, whose match ends with the
// window's newest line. True when one was applied (changed tells where).
bool apply_at_end() {
    Bindings& bound = match_bindings;
    RuleSet candidates;
    if (!candidates_ending_at(window_fill - 1, candidates)) return false;
    return first_of(candidates, [&](int e) {
        int r = end_order[static_cast<std::size_t>(e)];
        int start = window_fill - rule_lengths[static_cast<std::size_t>(r)];
        return matches_at(r, start, bound) && replace_at(r, start, bound);
    });
}

// The first rule that matches at start, by the table's order.
bool apply_at(int start) {
    int lines = room_from(start);
    RuleSet candidates = fits_start[static_cast<std::size_t>(lines)];
    bool any = true;
    for (int i = 0; i < lines && any; ++i) {
        any = candidates.keep(by_start[static_cast<std::size_t>(i)][static_cast<std::size_t>(line_at(start + i).key)]);
    }
    Bindings& bound = match_bindings;
    return any && first_of(candidates, [&](int r) { return matches_at(r, start, bound) && replace_at(r, start, bound); });
}

// The candidates of the places a new match may start at, by table order:
// place_rules[i] for the place base + i, with bit i of place_mask set when
// it has any. Emptied again after each search.
constexpr int place_capacity = 2 * rule_lines;
std::array<RuleSet, place_capacity> place_rules{};
// A change puts in at most rule_lines lines, and a match that reaches into
// it starts at most longest_rule - 1 lines before it.
static_assert(place_capacity >= rule_lines + rule_lines - 1, "every place a match may start at has its set");

// The first rule that matches where it takes in a line of the change (or,
// when the change put in no line, spans the place where it took lines out),
// at the earliest place and among those first in the table. Such a match
// ends at or after the change's start and no more than a rule's length
// after its end; each place where one can end gives, from the keys, the
// rules that may end there, and so the places where they start.
bool apply_reaching(const Change& change) {
    int base = change.start - longest_rule + 1;
    int last = change.end + longest_rule - 2;
    if (last > window_fill - 1) last = window_fill - 1;
    uint32_t place_mask = 0;
    for (int end = change.start; end <= last; ++end) {
        RuleSet candidates;
        if (!candidates_ending_at(end, candidates)) continue;
        first_of(candidates, [&](int e) {
            int r = end_order[static_cast<std::size_t>(e)];
            int start = end + 1 - rule_lengths[static_cast<std::size_t>(r)];
            if (start >= change.end) return false;
            auto i = static_cast<std::size_t>(start - base);
            place_rules[i].add(r);
            place_mask |= 1u << i;
            return false;
        });
    }
    bool applied = false;
    Bindings& bound = match_bindings;
    for (uint32_t places = place_mask; places != 0 && !applied; places &= places - 1) {
        int i = std::countr_zero(places);
        int start = base + i;
        applied = first_of(place_rules[static_cast<std::size_t>(i)],
                           [&](int r) { return matches_at(r, start, bound) && replace_at(r, start, bound); });
    }
    for (uint32_t places = place_mask; places != 0; places &= places - 1) {
        place_rules[static_cast<std::size_t>(std::countr_zero(places))] = RuleSet{};
    }
    return applied;
}

// The first rule that matches at the earliest place from lowest on; among
// the matches at one place the first in the table wins. While all matches
// are new, only those that reach into the last change are looked for.
bool apply_from(int lowest) {
    int first = lowest < 0 ? 0 : lowest;
    if (!all_matches_new) {
        for (int start = first; start < window_fill; ++start) {
            if (apply_at(start)) return true;
        }
        return false;
    }
    return apply_reaching(changed);
}

// Before a new line comes no rule matches anywhere in the window, so only a
// match that ends with the new line can be new; after a replacement, only a
// match that reaches into the lines it put in. Every rule makes the code
// faster, so this ends.
[[gnu::noinline]] void apply_rules() {
    if (!apply_at_end()) return;
    while (apply_from(changed.start - longest_rule + 1)) {
    }
}

// The n oldest lines leave the window; they are handed on later (see
// hand_on).
[[gnu::always_inline]] inline void leave_window(int n) {
    set_window_base(window_base + n);
    window_fill -= n;
    if (window_fill == 0) all_matches_new = true;
}

}  // namespace

void start_optimizer(LineSink sink) {
    line_sink = sink;
    set_window_base(0);
    handed_to = 0;
    holding_lines = false;
    window_fill = 0;
    all_matches_new = true;
}

namespace {

// A line that ends a rule, as its key and that of the line before it in
// the window tell (most lines end none).
[[gnu::always_inline]] inline bool may_end_rule(int key) {
    auto k = static_cast<std::size_t>(key);
    if (window_fill == 1) return may_end[k];
    auto before = static_cast<std::size_t>(line_at(window_fill - 2).key);
    return (may_end_after[k][before / 64] >> (before % 64) & 1) != 0;
}

// The rules are tried at the window's newest line; true, as the window has
// taken it.
[[gnu::noinline]] bool search_after_line() {
    apply_rules();
    return true;
}

// The window's newest line, its key known: the rules are tried when it may
// end one.
[[gnu::always_inline]] inline bool after_line(WindowLine& entry, int key) {
    entry.key = key;
    if (may_end_rule(key)) return search_after_line();
    return true;
}

[[gnu::noinline]] bool after_line_looked_up(WindowLine& entry) {
    return after_line(entry, key_of(entry.text.data(), entry.length));
}

// The lines kept in the window when a new one comes: room for it and for
// the longest replacement to grow.
constexpr int lines_kept = window_capacity - 2 * rule_lines;

// take_line for every case: the index is made when the first line comes
// (so that a compilation without -O does not pay for it), and the window is
// moved back to the store's start when it has gone too far.
[[gnu::noinline]] bool take_line_slowly(const char* line, int length, bool bc) {
    bc_kept = bc;
    if (!index_made) make_index();
    if (window_fill > lines_kept) leave_window(window_fill - lines_kept);
    if (!holding_lines) hand_on();
    if (window_base > store_capacity - window_capacity) move_window_back();
    WindowLine& entry = line_at(window_fill++);
    copy_text(entry.text.data(), line + 1, length - 1);
    entry.length = length - 1;
    return after_line_looked_up(entry);
}

// An instruction line into the window; true. The usual case (the index
// made, the store with room, the key among those seen last, the line
// ending no rule) makes no call, so that it costs little; every other goes
// on in a function of its own.
[[gnu::always_inline]] inline bool take_held_line(const char* line, int length, bool bc) {
    int leaving = window_fill > lines_kept ? window_fill - lines_kept : 0;
    if (!index_made || window_base + leaving > store_capacity - window_capacity) [[unlikely]] {
        return take_line_slowly(line, length, bc);
    }
    bc_kept = bc;
    if (leaving != 0) leave_window(leaving);
    WindowLine& entry = line_at(window_fill++);
    copy_text(entry.text.data(), line + 1, length - 1);
    entry.length = length - 1;
    int key = known_key_of(entry.text.data(), entry.length);
    if (key < 0) [[unlikely]] return after_line_looked_up(entry);
    return after_line(entry, key);
}

// take_line when the lines that leave are not held back: the line that
// leaves is handed on at once, as the line comes.
[[gnu::noinline]] bool take_handed_line(const char* line, int length, bool bc) {
    if (!index_made || window_fill > lines_kept + 1) [[unlikely]] return take_line_slowly(line, length, bc);
    bc_kept = bc;
    if (window_fill > lines_kept) {
        leave_window(1);
        const WindowLine& leaving = line_at(-1);
        handed_to = window_base;
        if (line_sink != nullptr) line_sink(&leaving, 1);
    }
    if (window_base > store_capacity - window_capacity) [[unlikely]] move_window_back();
    WindowLine& entry = line_at(window_fill++);
    copy_text(entry.text.data(), line + 1, length - 1);
    entry.length = length - 1;
    return after_line(entry, key_of(entry.text.data(), entry.length));
}

[[gnu::always_inline]] inline bool take_line(const char* line, int length, bool bc) {
    if (!holding_lines) return take_handed_line(line, length, bc);
    return take_held_line(line, length, bc);
}

[[gnu::noinline]] bool refuse_line() {
    optimizer_flush();
    return false;
}

}  // namespace

bool optimizer_line(const char* line, int length, bool bc) {
    if (!is_instruction_line(line, length)) return refuse_line();
    return take_line(line, length, bc);
}

bool optimizer_made_line(const char* line, int length, bool bc) {
    if (length - 1 > text_capacity) [[unlikely]] return refuse_line();
    return take_line(line, length, bc);
}

void optimizer_hold_lines(bool hold) {
    holding_lines = hold;
    if (!hold) hand_on();
}

void optimizer_flush() {
    leave_window(window_fill);
    hand_on();
    // The window is empty: it starts again at the store's start (a sink
    // that came back here has done so already).
    if (window_fill == 0) {
        set_window_base(0);
        handed_to = 0;
    }
}

}  // namespace quindle

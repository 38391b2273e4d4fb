// The global and local symbol tables.
#include "symbols/symbols.h"

#include <cstring>

#include "diagnostics/errors.h"
#include "run/run.h"
#include "source/place.h"
#include "source/scanner.h"

namespace quindle {

std::array<SymbolEntry, global_capacity> global_table{};
std::array<SymbolEntry, local_capacity + 1> local_table{};
int next_global = 0;
int next_local = 0;
std::array<char, name_size> name_buffer{};

// An index of the global table by name: each slot holds an entry's position
// plus one, 0 when empty; twice as many slots as entries.
constexpr int global_index_size = 1024;
static std::array<int16_t, global_index_size> global_index{};

// The words of the local table's names, and an index of them: 64 buckets
// chosen by the word, each a set of entry positions (the table has fewer
// than 64 entries). A lookup compares the words of its bucket's entries
// that are still in the table, mostly one or none. The entries up to
// indexed have been entered; a position taken again leaves its old bucket.
static std::array<uint64_t, local_capacity + 1> local_words{};
static std::array<uint64_t, 64> local_buckets{};
static int indexed = 0;
static_assert(local_capacity + 1 <= 64, "every local entry has a bit of its own");


// On the command line, where each symbol was defined (the place of its
// name) and, for one defined in an include file, the #include's place.
static std::array<DefinitionPlace, global_capacity> global_places{};
static std::array<DefinitionPlace, local_capacity> local_places{};

static SourcePlace name_place{};

[[gnu::cold]] void note_name_place() {
    skip_blanks();
    name_place = place_of_cursor();
    name_place.text = "";
}

[[gnu::cold]] static void note_definition(DefinitionPlace& noted) {
    noted.place = name_place;
    noted.included_from = place_of_include();
}

const DefinitionPlace* definition_place(const SymbolEntry* entry) {
    if (entry == nullptr) return nullptr;
    if (entry >= global_table.data() && entry < global_table.data() + next_global) {
        return &global_places[static_cast<std::size_t>(entry - global_table.data())];
    }
    if (entry >= local_table.data() && entry < local_table.data() + next_local) {
        return &local_places[static_cast<std::size_t>(entry - local_table.data())];
    }
    return nullptr;
}

void clear_symbol_tables() {
    next_global = 0;
    next_local = 0;
    name_place = {};
    global_index.fill(0);
    local_buckets.fill(0);
    indexed = 0;
}

void begin_declaration_list() { name_buffer[0] = 0; }

[[gnu::cold]] static void pass_pointer_to_pointer() {
    line_pos = static_cast<int16_t>(line_pos - 1);
    report_error(
        "pointers to pointers are not part of the V1.2 language; declare an int pointer, as in 'int *argv', whose "
        "elements hold the addresses");
    take_char();
    while (current_char() == '*') take_char();
}

IdentityKind read_pointer_mark() {
    if (!match_text("*")) return IdentityKind::Variable;
    if (command_mode && current_char() == '*') pass_pointer_to_pointer();
    return IdentityKind::Pointer;
}

bool read_declarator_name() {
    if (command_mode) note_name_place();
    if (read_name(name_buffer.data())) return true;
    error_illegal_name();
    return name_buffer[0] != 0;
}

// A name of at most 8 characters as one word: its bytes, first to last
// from the lowest, and 0 after its end; 0 for a longer one. Two such names
// are the same exactly when their words are.
static uint64_t name_word(const char* name) {
    uint64_t word = 0;
    for (int i = 0; name[i] != 0; ++i) {
        if (i == 8) return 0;
        word |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return word;
}

// name_word of a name in a buffer of name_size bytes: its first 8 bytes
// read as one word, those from the terminator on cleared.
static uint64_t buffer_name_word(const std::array<char, name_size>& name) {
    uint64_t word;
    std::memcpy(&word, name.data(), sizeof word);
    // The lowest byte that is 0 sets its top bit here (bytes above it may
    // too, and are cleared with it).
    uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    if (zeros == 0) return name[8] == 0 ? word : 0;
    int terminator = __builtin_ctzll(zeros) / 8;
    return word & ((uint64_t{1} << (8 * terminator)) - 1);
}

static std::size_t local_bucket(uint64_t word) { return static_cast<std::size_t>((word * 0x9E3779B97F4A7C15u) >> 58); }

static SymbolEntry* find_local_word(uint64_t word, const char* name) {
    if (word == 0) {
        for (int i = 0; i < next_local; ++i) {
            if (same_name(name, local_table[static_cast<std::size_t>(i)].name.data())) {
                return &local_table[static_cast<std::size_t>(i)];
            }
        }
        return nullptr;
    }
    uint64_t in_table = (uint64_t{1} << next_local) - 1;
    for (uint64_t entries = local_buckets[local_bucket(word)] & in_table; entries != 0; entries &= entries - 1) {
        auto i = static_cast<std::size_t>(__builtin_ctzll(entries));
        if (local_words[i] == word) return &local_table[i];
    }
    return nullptr;
}

SymbolEntry* find_local(const char* name) { return find_local_word(name_word(name), name); }

SymbolEntry* find_local(const std::array<char, name_size>& name) {
    return find_local_word(buffer_name_word(name), name.data());
}

// The global table's names as words (name_word), entry by entry; the
// index finds a name by its word, so a lookup hashes and compares one word.
// A name of more than 8 characters is never in the table (its entries keep
// at most 8), so it is looked for nowhere.
static std::array<uint64_t, global_capacity> global_words{};

static unsigned global_slot_of(uint64_t word) {
    return static_cast<unsigned>((word * 0x9E3779B97F4A7C15u) >> 54) & (global_index_size - 1);
}

static_assert(global_index_size == 1024, "global_slot_of takes 10 bits of the hash");

static SymbolEntry* find_global_word(uint64_t word, const char* name) {
    if (word == 0 && name[0] != 0) return nullptr;
    for (unsigned slot = global_slot_of(word);; slot = (slot + 1) & (global_index_size - 1)) {
        int16_t entry = global_index[slot];
        if (entry == 0) return nullptr;
        if (global_words[static_cast<std::size_t>(entry - 1)] == word) {
            return &global_table[static_cast<std::size_t>(entry - 1)];
        }
    }
}

SymbolEntry* find_global(const char* name) { return find_global_word(name_word(name), name); }

SymbolEntry* find_global(const std::array<char, name_size>& name) {
    return find_global_word(buffer_name_word(name), name.data());
}

// Enters the global table's entry at position into the index, after any
// entry of the same word (the index keeps an empty slot: it has more
// slots than the table has entries).
static void index_global(int position) {
    uint64_t word = name_word(global_table[static_cast<std::size_t>(position)].name.data());
    global_words[static_cast<std::size_t>(position)] = word;
    unsigned slot = global_slot_of(word);
    while (global_index[slot] != 0) slot = (slot + 1) & (global_index_size - 1);
    global_index[slot] = static_cast<int16_t>(position + 1);
}

static void fill_entry(SymbolEntry& entry, const char* name, IdentityKind identity, ValueType type,
                       StorageClass storage, int16_t value) {
    // The name is copied up to its first character that is not a name
    // character, never more than 8 characters.
    int i = 0;
    while (i < name_size - 1 && is_name_char(name[i])) {
        entry.name[static_cast<std::size_t>(i)] = name[i];
        ++i;
    }
    entry.name[static_cast<std::size_t>(i)] = 0;
    entry.identity = identity;
    entry.type = type;
    entry.storage = storage;
    entry.set_value(value);
}

SymbolEntry* add_global(const char* name, IdentityKind identity, ValueType type, int16_t value) {
    if (SymbolEntry* present = find_global(name)) return present;
    if (next_global >= global_capacity) {
        report_error("global symbol table overflow");
        return nullptr;
    }
    if (command_mode) note_definition(global_places[static_cast<std::size_t>(next_global)]);
    SymbolEntry& entry = global_table[static_cast<std::size_t>(next_global)];
    fill_entry(entry, name, identity, type, StorageClass::Static, value);
    index_global(next_global++);
    return &entry;
}

SymbolEntry* add_local(const char* name, IdentityKind identity, ValueType type, int16_t value) {
    if (SymbolEntry* present = find_local(name)) return present;
    return add_new_local(name, identity, type, value);
}

SymbolEntry* add_new_local(const char* name, IdentityKind identity, ValueType type, int16_t value) {
    if (next_local >= local_capacity) {
        report_error("local symbol table overflow");
        return nullptr;
    }
    auto at = static_cast<std::size_t>(next_local);
    uint64_t bit = uint64_t{1} << at;
    if (next_local < indexed) local_buckets[local_bucket(local_words[at])] &= ~bit;
    if (command_mode) note_definition(local_places[at]);
    SymbolEntry& entry = local_table[at];
    fill_entry(entry, name, identity, type, StorageClass::Stack, value);
    local_words[at] = name_word(entry.name.data());
    local_buckets[local_bucket(local_words[at])] |= bit;
    ++next_local;
    if (next_local > indexed) indexed = next_local;
    return &entry;
}

}  // namespace quindle

// The global and local symbol tables.
#include "symbols/symbols.h"

#include "diagnostics/errors.h"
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

// The words of the local table's names, so that a lookup compares one
// word for each entry.
static std::array<uint64_t, local_capacity + 1> local_words{};

// A filter of the local names: one bit, chosen by the name's word, set
// for each name in it, so that most names that are not locals (globals and
// functions) are told apart without a scan of the table. It holds the
// entries up to filtered; the table shrinks when a block ends, and the
// filter is then built again.
static std::array<uint64_t, 16> local_filter{};
static int filtered = 0;

static int global_slot(const char* name) {
    return name_slot(global_index, name,
                     [](int entry) { return global_table[static_cast<std::size_t>(entry)].name.data(); });
}

void clear_symbol_tables() {
    next_global = 0;
    next_local = 0;
    global_index.fill(0);
    local_filter.fill(0);
    filtered = 0;
}

void begin_declaration_list() { name_buffer[0] = 0; }

bool read_declarator_name() {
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

static unsigned filter_bit(uint64_t word) { return static_cast<unsigned>((word * 0x9E3779B97F4A7C15u) >> 54); }

static void update_local_filter() {
    if (next_local < filtered) {
        local_filter.fill(0);
        filtered = 0;
    }
    for (; filtered < next_local; ++filtered) {
        unsigned bit = filter_bit(local_words[static_cast<std::size_t>(filtered)]);
        local_filter[bit / 64] |= uint64_t{1} << (bit % 64);
    }
}

SymbolEntry* find_local(const char* name) {
    uint64_t word = name_word(name);
    if (word != 0) {
        update_local_filter();
        unsigned bit = filter_bit(word);
        if ((local_filter[bit / 64] >> (bit % 64) & 1) == 0) return nullptr;
    }
    if (word == 0) {
        for (int i = 0; i < next_local; ++i) {
            if (same_name(name, local_table[static_cast<std::size_t>(i)].name.data())) {
                return &local_table[static_cast<std::size_t>(i)];
            }
        }
        return nullptr;
    }
    for (int i = 0; i < next_local; ++i) {
        if (local_words[static_cast<std::size_t>(i)] == word) return &local_table[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

SymbolEntry* find_global(const char* name) {
    int16_t entry = global_index[static_cast<std::size_t>(global_slot(name))];
    return entry == 0 ? nullptr : &global_table[static_cast<std::size_t>(entry - 1)];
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
    global_index[static_cast<std::size_t>(global_slot(name))] = static_cast<int16_t>(next_global + 1);
    SymbolEntry& entry = global_table[static_cast<std::size_t>(next_global++)];
    fill_entry(entry, name, identity, type, StorageClass::Static, value);
    return &entry;
}

SymbolEntry* add_local(const char* name, IdentityKind identity, ValueType type, int16_t value) {
    if (SymbolEntry* present = find_local(name)) return present;
    if (next_local >= local_capacity) {
        report_error("local symbol table overflow");
        return nullptr;
    }
    // An entry that takes the place of one that left with its block is not
    // yet in the filter, which still holds the old one: start it afresh.
    if (next_local < filtered) {
        local_filter.fill(0);
        filtered = 0;
    }
    SymbolEntry& entry = local_table[static_cast<std::size_t>(next_local)];
    fill_entry(entry, name, identity, type, StorageClass::Stack, value);
    local_words[static_cast<std::size_t>(next_local++)] = name_word(entry.name.data());
    return &entry;
}

}  // namespace quindle

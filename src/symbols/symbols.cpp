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

static int global_slot(const char* name) {
    return name_slot(global_index, name,
                     [](int entry) { return global_table[static_cast<std::size_t>(entry)].name.data(); });
}

void clear_symbol_tables() {
    next_global = 0;
    next_local = 0;
    global_index.fill(0);
}

void begin_declaration_list() { name_buffer[0] = 0; }

bool read_declarator_name() {
    if (read_name(name_buffer.data())) return true;
    error_illegal_name();
    return name_buffer[0] != 0;
}

static SymbolEntry* find_in(SymbolEntry* table, int fill, const char* name) {
    for (int i = 0; i < fill; ++i) {
        // Most names differ already in their first character.
        if (table[i].name[0] == name[0] && same_name(name, table[i].name.data())) return &table[i];
    }
    return nullptr;
}

SymbolEntry* find_global(const char* name) {
    int16_t entry = global_index[static_cast<std::size_t>(global_slot(name))];
    return entry == 0 ? nullptr : &global_table[static_cast<std::size_t>(entry - 1)];
}
SymbolEntry* find_local(const char* name) { return find_in(local_table.data(), next_local, name); }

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
    SymbolEntry& entry = local_table[static_cast<std::size_t>(next_local++)];
    fill_entry(entry, name, identity, type, StorageClass::Stack, value);
    return &entry;
}

}  // namespace quindle

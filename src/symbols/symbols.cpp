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

static SymbolEntry* find_in(SymbolEntry* table, int fill, const char* name) {
    for (int i = 0; i < fill; ++i) {
        if (names_equal(name, table[i].name.data(), 8) != 0) return &table[i];
    }
    return nullptr;
}

SymbolEntry* find_global(const char* name) { return find_in(global_table.data(), next_global, name); }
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

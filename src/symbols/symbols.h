// Symbol tables: every name the compiler knows is a SymbolEntry in one of two
// fixed tables, the global table (variables, arrays, pointers and functions,
// for the whole compilation) and the local table (arguments and locals of the
// function being compiled). Both are filled from the front and searched in
// the order of entry.
#pragma once

#include <array>
#include <cstdint>

#include "source/place.h"

namespace quindle {

enum class IdentityKind : uint8_t { Variable = 1, Array = 2, Pointer = 3, Function = 4 };
// None stands for "no type" where a type word may be empty (an lvalue record
// of a static variable).
enum class ValueType : uint8_t { None = 0, Char = 1, Int = 2 };
enum class StorageClass : uint8_t { Static = 1, Stack = 2 };

constexpr int name_size = 9;  // 8 significant characters and the terminator

struct SymbolEntry {
    std::array<char, name_size> name;
    IdentityKind identity;
    ValueType type;
    StorageClass storage;
    uint8_t value_low;   // the 16-bit value, low byte first
    uint8_t value_high;

    int16_t value() const { return static_cast<int16_t>(value_low | (value_high << 8)); }
    void set_value(int16_t v) {
        value_low = static_cast<uint8_t>(v & 255);
        value_high = static_cast<uint8_t>((v >> 8) & 255);
    }
};
static_assert(sizeof(SymbolEntry) == 14, "a symbol record takes 14 bytes");

constexpr int global_capacity = 300;
constexpr int local_capacity = 58;

extern std::array<SymbolEntry, global_capacity> global_table;
extern std::array<SymbolEntry, local_capacity + 1> local_table;  // the last slot is never used
extern int next_global;  // index of the next free entry of global_table
extern int next_local;   // index of the next free entry of local_table

// The buffer into which declarations and function headers read names.
extern std::array<char, name_size> name_buffer;

// Empties both tables for a new compilation.
void clear_symbol_tables();
// Reads a declarator's name into name_buffer. A missing name is reported
// (and the bad token skipped); the buffer then keeps the previous
// declarator's name. Returns whether the buffer holds a name: the first
// declarator of a list (begin_declaration_list empties the buffer) has none.
bool read_declarator_name();
void begin_declaration_list();
// A declarator's "*", read as V1.2 reads it: Pointer when it stands there.
// On the command line a second "*", a pointer to a pointer, is named and
// passed over.
IdentityKind read_pointer_mark();

// Where a symbol was defined, noted on the command line only: its name's
// place, and the #include's place when it was defined in an include file.
struct DefinitionPlace {
    SourcePlace place;
    SourcePlace included_from;
};
const DefinitionPlace* definition_place(const SymbolEntry* entry);
// The name about to be read is the one the next symbol entered is defined
// by (read_declarator_name notes its own).
void note_name_place();

SymbolEntry* find_global(const char* name);
SymbolEntry* find_local(const char* name);
// The same for a name in a buffer of name_size bytes, as read_name leaves
// it: the buffer's first 8 bytes are read at once.
SymbolEntry* find_global(const std::array<char, name_size>& name);
SymbolEntry* find_local(const std::array<char, name_size>& name);
SymbolEntry* add_global(const char* name, IdentityKind identity, ValueType type, int16_t value);
SymbolEntry* add_local(const char* name, IdentityKind identity, ValueType type, int16_t value);
// add_local for a name that find_local has just not found.
SymbolEntry* add_new_local(const char* name, IdentityKind identity, ValueType type, int16_t value);

}  // namespace quindle

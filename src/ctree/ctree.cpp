// The arenas of the C trees and the type constructors.
#include "ctree/ctree.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace quindle::ctree {

namespace {

// Room for N items that starts as zero, so that it lies in the program's
// zeroed storage: a run that makes no trees (a V1.2 compilation) touches
// none of it, and the executable file holds none of it. Each item is made
// when it is taken.
template <typename T, std::size_t N>
struct Room {
    // The empty constructor starts no item, so an array of slots does not run T's constructor.
    // take and new_node build the item in place when they hand out the slot.
    union Slot {
        constexpr Slot() {}
        T item;
    };
    std::array<Slot, N> slots;
};

// Each fill is the index of the next free slot. Slots do not move, so pointers to them hold until
// the fill is set back: by reset_function_arena for local symbols, nodes and string bytes, by
// reset_arenas for the rest.
Room<Type, type_capacity> types;
int type_fill = 0;
std::array<Symbol, global_symbol_capacity> global_symbols{};
int global_symbol_fill = 0;
std::array<Symbol, local_symbol_capacity> local_symbols{};
int local_symbol_fill = 0;
Room<Node, node_capacity> nodes;
int node_fill = 0;
std::array<Param, param_capacity> params{};
int param_fill = 0;
std::array<Member, member_capacity> members{};
int member_fill = 0;
std::array<char, name_pool_capacity> names{};
int name_fill = 0;
std::array<char, string_pool_capacity> strings{};
int string_fill = 0;

// The basic types by kind, made on first use.
std::array<Type*, 11> basics{};

// The complete array types made so far, found by their element and length
// (open addressing): each is made once, as a string literal's or a local
// array's type comes again and again.
constexpr int known_array_capacity = 2048;
// A null slot is free and ends a search. Entries are not taken out one by one, only all together
// by reset_arenas, so no search is cut short by a gap.
std::array<Type*, known_array_capacity> known_arrays{};
int known_array_fill = 0;

// The address is divided by the alignment because its low bits are the same for every Type. If
// that gives 1000, length 10 lands at 31010 % 2048 = 290 and length 11 at 291.
std::size_t array_place(const Type* element, int length) {
    auto key = reinterpret_cast<std::uintptr_t>(element) / alignof(Type) * 31 + static_cast<std::uintptr_t>(length);
    return static_cast<std::size_t>(key % known_array_capacity);
}

template <typename T, std::size_t N>
T* take(std::array<T, N>& arena, int& fill) {
    // A full arena gives nullptr, which the callers pass on. Otherwise the item is set to T{}, as
    // the slot may hold values from before a reset.
    if (fill >= static_cast<int>(N)) return nullptr;
    T* item = &arena[static_cast<std::size_t>(fill++)];
    *item = T{};
    return item;
}

template <typename T, std::size_t N>
T* take(Room<T, N>& room, int& fill) {
    if (fill >= static_cast<int>(N)) return nullptr;
    return ::new (&room.slots[static_cast<std::size_t>(fill++)].item) T{};
}

int size_of_basic(TypeKind kind) {
    switch (kind) {
        case TypeKind::Void: return 0;
        case TypeKind::Char:
        case TypeKind::SChar:
        case TypeKind::UChar: return 1;
        case TypeKind::Long:
        case TypeKind::ULong: return 4;
        // Short, int, enum and pointer types take 2 bytes. The default also reaches arrays and
        // functions, whose constructors then set their own size.
        default: return 2;
    }
}

}  // namespace

Type* new_type(TypeKind kind) {
    Type* t = take(types, type_fill);
    if (t == nullptr) return nullptr;
    t->kind = kind;
    t->size = size_of_basic(kind);
    // A new type is its own unqualified form. compatible compares these pointers first, so the
    // field must not stay null.
    t->unqualified = t;
    return t;
}

Symbol* new_global_symbol() { return take(global_symbols, global_symbol_fill); }
Symbol* new_local_symbol() { return take(local_symbols, local_symbol_fill); }

// A node as new: copied whole into its slot, which is cheaper than
// setting its fields one by one.
const Node blank_node{};

Node* new_node(NodeKind kind) {
    if (node_fill >= node_capacity) return nullptr;
    Node* n = ::new (&nodes.slots[static_cast<std::size_t>(node_fill++)].item) Node(blank_node);
    n->kind = kind;
    return n;
}

// Turns a node's address into its position in the room; the division drops any offset within a
// slot. An address outside the room, or in a slot not taken since the last reset, gives -1.
int node_index(const Node* n) {
    const auto* first = reinterpret_cast<const char*>(nodes.slots.data());
    const auto* at = reinterpret_cast<const char*>(n);
    if (at < first || at >= first + sizeof nodes.slots) return -1;
    auto k = static_cast<int>((at - first) / static_cast<std::ptrdiff_t>(sizeof nodes.slots[0]));
    return k < node_fill ? k : -1;
}

int node_count() { return node_fill; }

Param* new_param() { return take(params, param_fill); }
Member* new_member() { return take(members, member_fill); }

const char* keep_name(const char* text, int length) {
    // One more than the length is needed for the terminating zero. Equal names are not looked for,
    // so each call stores a new copy.
    if (length < 0 || name_fill + length + 1 > name_pool_capacity) return nullptr;
    char* at = names.data() + name_fill;
    std::memcpy(at, text, static_cast<std::size_t>(length));
    at[length] = 0;
    name_fill += length + 1;
    return at;
}

// Returns an offset rather than a pointer, and -1 when there is no room. No zero is added and the
// bytes may contain zeros, so the length must be kept elsewhere.
int keep_string_bytes(const char* bytes, int length) {
    if (length < 0 || string_fill + length > string_pool_capacity) return -1;
    int offset = string_fill;
    std::memcpy(strings.data() + offset, bytes, static_cast<std::size_t>(length));
    string_fill += length;
    return offset;
}

const char* string_bytes(int offset) { return strings.data() + offset; }

// The size of one element of the literal, 1 for an array of char; the node's type must have a
// base.
int string_unit(const Node* s) { return s->type->base->size; }

void reset_arenas() {
    type_fill = 0;
    global_symbol_fill = 0;
    param_fill = 0;
    member_fill = 0;
    name_fill = 0;
    // These pointers, like those in known_arrays, lead into the type room, whose slots are about
    // to be given out again. Left in place, they would name unrelated types.
    basics.fill(nullptr);
    if (known_array_fill != 0) known_arrays.fill(nullptr);
    known_array_fill = 0;
    reset_function_arena();
}

// Clears what belongs to one function. Types, global symbols, params, members and names outlive
// it, so they must not point to local symbols or nodes that are still needed.
void reset_function_arena() {
    local_symbol_fill = 0;
    node_fill = 0;
    string_fill = 0;
}

Type* basic_type(TypeKind kind) {
    auto k = static_cast<std::size_t>(kind);
    // basics has room for the first 11 kinds only; a kind beyond them gives nullptr.
    if (k >= basics.size()) return nullptr;
    if (basics[k] == nullptr) basics[k] = new_type(kind);
    return basics[k];
}

Type* void_type() { return basic_type(TypeKind::Void); }
Type* char_type() { return basic_type(TypeKind::Char); }
Type* int_type() { return basic_type(TypeKind::Int); }

Type* pointer_to(Type* base) {
    if (base == nullptr) return nullptr;
    // Each type remembers the pointer type made for it, so repeated calls give the same object and
    // take no more room.
    if (base->pointer != nullptr) return base->pointer;
    Type* t = new_type(TypeKind::Pointer);
    if (t == nullptr) return nullptr;
    t->base = base;
    base->pointer = t;
    return t;
}

static Type* new_array(Type* element, int length) {
    Type* t = new_type(TypeKind::Array);
    if (t == nullptr || element == nullptr) return nullptr;
    t->base = element;
    t->length = length;
    // A negative length means unknown: size 0 and not complete. An int array of length 5 has size
    // 2 * 5 = 10.
    t->size = length < 0 ? 0 : element->size * length;
    t->complete = length >= 0;
    return t;
}

// An array of unknown length is completed later, and one too large takes
// another size when reported: those are made anew each time. The table
// keeps to three quarters full.
Type* array_of(Type* element, int length) {
    // The product is taken as long for the comparison. An int array of 16383 is 32766 bytes and is
    // shared; one of 16384 is 32768 bytes and is made anew.
    if (element == nullptr || length < 0 || static_cast<long>(element->size) * length > 32767) {
        return new_array(element, length);
    }
    std::size_t k = array_place(element, length);
    // Steps from slot to slot, round the end, until the type or a free slot is found. The quarter
    // of the table left empty guarantees that the loop ends.
    while (Type* t = known_arrays[k]) {
        if (t->base == element && t->length == length) return t;
        k = (k + 1) % known_array_capacity;
    }
    Type* t = new_array(element, length);
    // k is still the free slot where the search stopped. Once 1536 types are kept, further ones
    // are made but not remembered, so equal arrays may then be different objects and must be
    // compared with compatible.
    if (t != nullptr && known_array_fill < known_array_capacity * 3 / 4) {
        known_arrays[k] = t;
        ++known_array_fill;
    }
    return t;
}

Type* qualified(Type* type, uint8_t qualifiers) {
    // When no new qualifier is added, the type itself comes back and no slot is used.
    if (type == nullptr || (type->qualifiers | qualifiers) == type->qualifiers) return type;
    Type* t = new_type(type->kind);
    if (t == nullptr) return nullptr;
    *t = *type;
    t->qualifiers = static_cast<uint8_t>(type->qualifiers | qualifiers);
    t->unqualified = type->unqualified;
    // The copy brought along the pointer type of the original. If it stayed, pointer_to would give
    // a pointer to the type without the new qualifiers.
    t->pointer = nullptr;
    return t;
}

Type* function_returning(Type* result) {
    Type* t = new_type(TypeKind::Function);
    if (t == nullptr) return nullptr;
    t->base = result;
    t->size = 0;
    return t;
}

bool is_integer(const Type* t) {
    // Relies on the order of TypeKind: the integer kinds must lie together from Char to ULong.
    // Enum lies outside that range and is tested by itself.
    return t != nullptr && ((t->kind >= TypeKind::Char && t->kind <= TypeKind::ULong) || t->kind == TypeKind::Enum);
}

bool is_unsigned(const Type* t) {
    if (t == nullptr) return false;
    switch (t->kind) {
        case TypeKind::UChar:
        case TypeKind::UShort:
        case TypeKind::UInt:
        case TypeKind::ULong:
        // Pointers count as unsigned; plain char and enum do not.
        case TypeKind::Pointer: return true;
        default: return false;
    }
}

// These tests accept null and answer false, so the result of a failed constructor can be passed
// straight in.
bool is_pointer(const Type* t) { return t != nullptr && t->kind == TypeKind::Pointer; }
bool is_arithmetic(const Type* t) { return is_integer(t); }
bool is_scalar(const Type* t) { return is_integer(t) || is_pointer(t); }
bool is_void(const Type* t) { return t != nullptr && t->kind == TypeKind::Void; }
bool is_function(const Type* t) { return t != nullptr && t->kind == TypeKind::Function; }
bool is_array(const Type* t) { return t != nullptr && t->kind == TypeKind::Array; }
bool is_byte(const Type* t) {
    return t != nullptr && (t->kind == TypeKind::Char || t->kind == TypeKind::SChar || t->kind == TypeKind::UChar);
}

bool is_struct_or_union(const Type* t) {
    return t != nullptr && (t->kind == TypeKind::Struct || t->kind == TypeKind::Union);
}

int argument_size(const Type* t) {
    if (!is_struct_or_union(t)) return t->size == 4 ? 4 : 2;  // a long takes two words
    // Matters for size 0, which the rounding below would leave at 0. That rounding goes up to an
    // even size: 5 gives 6, and 6 stays 6.
    if (t->size <= 2) return 2;
    return (t->size + 1) & ~1;
}

bool compatible(const Type* a, const Type* b) {
    if (a == nullptr || b == nullptr) return false;
    // Qualifiers at the outermost level are ignored here, so char and const char are compatible.
    if (a->unqualified == b->unqualified) return true;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
        case TypeKind::Pointer:
            // Below a pointer the qualifiers do count: char * and const char * are not compatible.
            return a->base->qualifiers == b->base->qualifiers && compatible(a->base, b->base);
        case TypeKind::Array:
            // An unknown length goes with any other, so int [] matches int [5].
            return (a->length < 0 || b->length < 0 || a->length == b->length) && compatible(a->base, b->base);
        case TypeKind::Function: {
            if (!compatible(a->base, b->base)) return false;
            // Without a prototype on both sides, only the results can be compared.
            if (!a->prototyped || !b->prototyped) return true;
            if (a->param_count != b->param_count || a->variadic != b->variadic) return false;
            for (Param *p = a->params, *q = b->params; p != nullptr && q != nullptr; p = p->next, q = q->next) {
                if (!compatible(p->type, q->type)) return false;
            }
            return true;
        }
        case TypeKind::Struct:
        // Two structs or unions match only through the same unqualified type, tested above; an
        // equal tag is not enough.
        case TypeKind::Union: return false;
        default: return true;
    }
}

namespace {

const char* basic_name(TypeKind kind) {
    switch (kind) {
        case TypeKind::Void: return "void";
        case TypeKind::Char: return "char";
        case TypeKind::SChar: return "signed char";
        case TypeKind::UChar: return "unsigned char";
        case TypeKind::Short: return "short";
        case TypeKind::UShort: return "unsigned short";
        case TypeKind::Int: return "int";
        case TypeKind::UInt: return "unsigned int";
        // As GCC names them in its messages.
        case TypeKind::Long: return "long int";
        case TypeKind::ULong: return "long unsigned int";
        case TypeKind::Enum: return "enum";
        case TypeKind::Struct: return "struct";
        case TypeKind::Union: return "union";
        default: return "";
    }
}

// Appends to a buffer of fixed size and cuts off what does not fit. One place is kept for the
// zero, which is written after every add, so size must be at least 1.
struct Text {
    char* out;
    int size;
    int fill = 0;
    void add(const char* s) {
        while (*s != 0 && fill + 1 < size) out[fill++] = *s++;
        out[fill] = 0;
    }
};

// The declarator around the name: pointers before it, arrays and
// parameter lists after it, in C's inside-out order.
void write_declarator(const Type* t, Text& text, const char* inner) {
    // inner is the declarator built so far; each level wraps it and goes on to the base type,
    // which is written last, in front. For a pointer to an array of 3 int, inner goes from "" to
    // "(*)" to "(*)[3]", and the result is "int (*)[3]".
    std::array<char, 160> buffer{};
    switch (t->kind) {
        case TypeKind::Pointer: {
            std::snprintf(buffer.data(), buffer.size(), "*%s%s", t->qualifiers & qualifier_const ? "const " : "", inner);
            // Without the parentheses, a pointer to an array would read as an array of pointers,
            // as [] and () bind more tightly than *.
            bool wrap = t->base->kind == TypeKind::Array || t->base->kind == TypeKind::Function;
            std::array<char, 160> wrapped{};
            std::snprintf(wrapped.data(), wrapped.size(), wrap ? "(%s)" : "%s", buffer.data());
            write_declarator(t->base, text, wrapped.data());
            return;
        }
        case TypeKind::Array:
            if (t->length >= 0) {
                std::snprintf(buffer.data(), buffer.size(), "%s[%d]", inner, t->length);
            } else {
                std::snprintf(buffer.data(), buffer.size(), "%s[]", inner);
            }
            write_declarator(t->base, text, buffer.data());
            return;
        case TypeKind::Function: {
            std::array<char, 160> list{};
            Text params_text{list.data(), static_cast<int>(list.size())};
            // An empty list without a prototype stays "()", while a prototype with no parameters
            // says "(void)".
            if (t->prototyped && t->param_count == 0) params_text.add(t->variadic ? "..." : "void");
            for (const Param* p = t->params; p != nullptr; p = p->next) {
                std::array<char, 80> one{};
                // Each parameter is written as a type of its own in a fresh buffer, so a pointer
                // to a function may stand inside the list.
                type_name(p->type, one.data(), static_cast<int>(one.size()));
                params_text.add(one.data());
                if (p->next != nullptr || t->variadic) params_text.add(", ");
            }
            if (t->variadic && t->param_count > 0) params_text.add("...");
            std::snprintf(buffer.data(), buffer.size(), "%s(%s)", inner, list.data());
            write_declarator(t->base, text, buffer.data());
            return;
        }
        default:
            if (t->qualifiers & qualifier_const) text.add("const ");
            if (t->qualifiers & qualifier_volatile) text.add("volatile ");
            text.add(basic_name(t->kind));
            if (t->tag != nullptr) {
                text.add(" ");
                text.add(t->tag);
            }
            // With no declarator there is no trailing blank: plain int gives "int", a pointer to
            // it "int *".
            if (inner[0] != 0) {
                text.add(inner[0] == '*' || inner[0] == '(' ? " " : " ");
                text.add(inner);
            }
            return;
    }
}

}  // namespace

// size includes the terminating zero. A null type gives an empty string, and with no room at all
// nothing is written.
void type_name(const Type* t, char* out, int size) {
    if (size <= 0) return;
    out[0] = 0;
    if (t == nullptr) return;
    Text text{out, size};
    write_declarator(t, text, "");
}

}  // namespace quindle::ctree

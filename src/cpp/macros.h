// The macro table as the expansion sees it.
#pragma once

#include "cpp/internal.h"

namespace quindle::cpp {

constexpr int max_parameters = 64;

enum class Builtin : unsigned char { none, file, line, date, time, stdc };

// A token of a replacement list; param is the index of the parameter it
// names, or -1.
struct BodyToken {
    const char* text;
    int length;
    Kind kind;  // paste for the ## operator
    bool space;
    int param;
};

struct Macro {
    const char* name;
    int name_length;
    bool function_like;
    bool defined;
    Builtin builtin;
    int params;  // the body room holds the parameters' names from first on,
    int first;   // then the count tokens of the replacement list
    int count;
    Place where;  // of the definition
    int chain;    // the next entry of its bucket
};

const Macro& macro(int index);
const BodyToken& body_token(int index);

}  // namespace quindle::cpp

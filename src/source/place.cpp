// Tracing the cursor back to the file, line and column it came from.
#include "source/place.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "run/run.h"
#include "source/include.h"
#include "source/scanner.h"

namespace quindle {

int place_offset = 0;

namespace {

// The reader's place in the file it reads.
// Counts are wide enough for any file: they never wrap.
struct FilePlace {
    const char* name = nullptr;
    long long line = 0;         // physical lines begun
    long long column_base = 0;  // where in its physical line the last piece began
    int last_length = 0;
    bool goes_on = false;  // the last piece did not end its physical line
};

FilePlace reading;
FilePlace including;

// The last lines read, as they stand in their files. A preprocessed line
// draws on more than one of them only when a comment spans lines; four are
// kept, and a place in an older one is traced to the oldest kept.
struct RawLine {
    std::array<char, line_size> text{};
    const char* file = nullptr;
    long long line = 0;
    long long column_base = 0;
    int length = 0;  // of text
};

constexpr unsigned raw_line_count = lines_kept_whole;
std::array<RawLine, raw_line_count> raw_lines;
uint64_t lines_kept = 0;  // the newest line is raw_lines[(lines_kept - 1) % raw_line_count]

// A point where the preprocessed line and the raw lines part ways: from
// expanded on, the text comes from raw in the line kept as number serial;
// for a macro's text, every position comes from raw.
struct Shift {
    int16_t expanded;
    int16_t raw;
    uint64_t serial;
    bool macro;
};

constexpr int shift_capacity = 128;
std::array<Shift, shift_capacity> shifts{};
int shift_fill = 0;
bool line_is_expanded = false;

void add_shift(int expanded, int raw, bool macro) {
    place_offset = raw - expanded;
    if (shift_fill == shift_capacity) return;
    shifts[static_cast<std::size_t>(shift_fill++)] = {static_cast<int16_t>(expanded), static_cast<int16_t>(raw),
                                                      lines_kept, macro};
}

// The line kept as number serial, or the oldest still kept; at least one
// line is kept.
const RawLine& kept_line(uint64_t serial) {
    uint64_t age = serial <= lines_kept ? lines_kept - serial : 0;
    uint64_t oldest = std::min<uint64_t>(raw_line_count, lines_kept) - 1;
    if (age > oldest) age = oldest;
    return raw_lines[static_cast<std::size_t>((lines_kept - 1 - age) % raw_line_count)];
}

SourcePlace place_in(const RawLine& line, int raw) {
    int length = line.length;
    if (raw > length) raw = length;
    if (raw < 0) raw = 0;
    return {line.file, line.line, line.column_base + raw + 1, line.text.data(), raw};
}

// The names of the files read, kept for the whole compilation, so that a
// place noted in a file stays whole after the next include file is opened
// (the include file's name buffer is used again). Should the arena be full,
// a name is used where it stands.
constexpr std::size_t file_names_size = 4096;
std::array<char, file_names_size> file_names{};
std::size_t file_names_fill = 0;

const char* kept_file_name(const char* name) {
    for (std::size_t at = 0; at < file_names_fill; at += std::strlen(file_names.data() + at) + 1) {
        if (std::strcmp(file_names.data() + at, name) == 0) return file_names.data() + at;
    }
    std::size_t n = std::strlen(name) + 1;
    if (file_names_fill + n > file_names.size()) return name;
    std::memcpy(file_names.data() + file_names_fill, name, n);
    file_names_fill += n;
    return file_names.data() + file_names_fill - n;
}

}  // namespace

void begin_file_place(const char* name) { reading = {kept_file_name(name), 0, 0, 0, false}; }

void save_file_place() { including = reading; }

void restore_file_place() { reading = including; }

void note_piece_read(int length, bool line_goes_on) {
    if (reading.goes_on) {
        reading.column_base += reading.last_length;
    } else {
        ++reading.line;
        reading.column_base = 0;
    }
    reading.last_length = length;
    reading.goes_on = line_goes_on;
}

void keep_raw_line() {
    RawLine& kept = raw_lines[static_cast<std::size_t>(lines_kept % raw_line_count)];
    kept.text = source_line;
    kept.file = reading.name;
    kept.line = reading.line;
    kept.column_base = reading.column_base;
    // The line was just read: the cursor stands at its end.
    kept.length = line_pos;
    ++lines_kept;
    line_is_expanded = false;
    // The preprocessor's next note, in this new line, is always recorded.
    place_offset = 1 << 20;
}

void start_expanded_line() {
    shift_fill = 0;
    add_shift(0, 0, false);
}

void record_shift(int expanded, int raw) { add_shift(expanded, raw, false); }

void note_macro_text(int expanded, int raw) { add_shift(expanded, raw, true); }

void finish_expanded_line() { line_is_expanded = true; }

void reset_places() {
    file_names_fill = 0;
    reading = {};
    including = {};
    lines_kept = 0;
    shift_fill = 0;
    place_offset = 0;
    line_is_expanded = false;
}

SourcePlace place_of_cursor() {
    // Before any line that holds text: the start of the file being read.
    if (lines_kept == 0) {
        if (reading.name == nullptr) return {};
        return {reading.name, reading.line > 0 ? reading.line : 1, 1, "", 0};
    }
    const RawLine& newest = kept_line(lines_kept);
    // At the end of the input the place is just past the last line read.
    if (end_of_input) return place_in(newest, line_size);
    if (!line_is_expanded) return place_in(newest, line_pos);
    int k = shift_fill - 1;
    while (k > 0 && shifts[static_cast<std::size_t>(k)].expanded > line_pos) --k;
    const Shift& at = shifts[static_cast<std::size_t>(k)];
    int raw = at.macro ? at.raw : at.raw + (line_pos - at.expanded);
    return place_in(kept_line(at.serial), raw);
}

namespace {

// The place at the end of a kept line, its trailing blanks left out.
SourcePlace end_of_line(const RawLine& line) {
    int length = line.length;
    while (length > 0 && (line.text[static_cast<std::size_t>(length - 1)] == ' ' || line.text[static_cast<std::size_t>(length - 1)] == '\t')) {
        --length;
    }
    return place_in(line, length);
}

}  // namespace

[[gnu::cold]] SourcePlace place_after_previous_token() {
    if (lines_kept == 0) return place_of_cursor();
    if (end_of_input) return end_of_line(kept_line(lines_kept));
    int k = std::min<int>(line_pos, line_size - 1);
    while (k > 0 && (source_line[static_cast<std::size_t>(k - 1)] == ' ' || source_line[static_cast<std::size_t>(k - 1)] == '\t')) --k;
    if (k == 0 && lines_kept >= 2) return end_of_line(kept_line(lines_kept - 1));
    int16_t cursor = line_pos;
    line_pos = static_cast<int16_t>(k);
    SourcePlace place = place_of_cursor();
    line_pos = cursor;
    return place;
}

uint64_t lines_read() { return lines_kept; }

SourcePlace place_of_include() {
    if (include_file == 0) return {};
    return {including.name, including.line, 1, "", 0};
}

KeptPlace keep_place(const SourcePlace& place) {
    KeptPlace kept;
    kept.place = place;
    std::size_t n = std::min(std::strlen(place.text), kept.text.size() - 1);
    std::memcpy(kept.text.data(), place.text, n);
    kept.text[n] = 0;
    return kept;
}

}  // namespace quindle

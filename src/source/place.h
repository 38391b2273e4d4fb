// Where the text at the scanner's cursor came from: the file, the line and
// the column there, and that line as it stands in the file, for error
// reports in the form that build tools and editors read. The line reader
// notes every line it reads; the preprocessor notes the places where the
// line it makes and the line it read part ways (squeezed blanks, comments,
// cut names, macro texts), so that a position in the preprocessed line can
// be traced back to the file.
#pragma once

#include <array>
#include <cstdint>

namespace quindle {

struct SourcePlace {
    const char* file = nullptr;  // none before the first line is read
    long long line = 0;          // counted from 1 in that file
    long long column = 0;        // counted from 1, in bytes
    const char* text = "";       // the line as read from the file (at most one line buffer of it)
    int caret = 0;               // the index in text of the column
};

// The reader goes on with a new file; name must stay valid while it is read.
void begin_file_place(const char* name);
// Kept while an include file is read, and brought back at its end.
void save_file_place();
void restore_file_place();
// A piece of a physical line of length characters was read; line_goes_on
// when the physical line was too long for the buffer and goes on in the
// next piece.
void note_piece_read(int length, bool line_goes_on);
// The piece just read is the scanner's line now.
void keep_raw_line();

// The preprocessor's notes, in raw positions of the line read last.
void start_expanded_line();
void record_shift(int expanded, int raw);
// The line holds the preprocessed text from here on.
void finish_expanded_line();

// The offset between a preprocessed and a raw position since the last note.
extern int place_offset;

// From the preprocessed position expanded on, the text stands at raw:
// noted only where the offset changes, which is seldom.
inline void note_shift(int expanded, int raw) {
    if (raw - expanded != place_offset) record_shift(expanded, raw);
}

// A macro's text from the preprocessed position expanded on stands for the
// name at raw.
void note_macro_text(int expanded, int raw);

SourcePlace place_of_cursor();

// Just after the last token before the cursor, where GCC reports a missing
// token: in the cursor's line, or at the end of the line read before it.
SourcePlace place_after_previous_token();

// How many lines have been read; a place's text stays valid while fewer
// than four more are read.
uint64_t lines_read();
constexpr uint64_t lines_kept_whole = 4;

// Where the include file being read was included: that file and the line
// of its #include, with no text; no file while no include file is read.
SourcePlace place_of_include();

// A place with a copy of its line, valid however many lines are read
// after it.
struct KeptPlace {
    SourcePlace place;
    std::array<char, 80> text{};
    SourcePlace at() const {
        SourcePlace p = place;
        p.text = text.data();
        return p;
    }
};
KeptPlace keep_place(const SourcePlace& place);

// Forgets every place, for a new compilation.
void reset_places();

}  // namespace quindle

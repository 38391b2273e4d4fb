// The command line's warnings for what V1.2 reads otherwise than C does, in
// the source text itself: a line too long for the line buffer, a comment
// still open at the end, a backslash in a literal, a name that is cut to 8
// characters and then equals another. The reader and the preprocessor call
// these only on the command line; none of them changes what is compiled.
#pragma once

namespace quindle {

// The line just read was the first 79-character piece of a longer one.
void warn_long_line();

// A comment begins at the cursor; and the comment was passed over, with the
// input ended inside it or not.
void note_comment_start();
void note_comment_end();

// A backslash stands at the cursor inside a literal closed by quote, before
// the literal's end. Returns whether the character after it (a quote) is
// to be left out of the literal: C's '\'', an error.
bool note_backslash(int quote, bool first_in_literal);

// A name of length characters (more than 8) stands at the cursor.
void note_cut_name(const char* name, int length);

// Forgets the names noted, for a new compilation.
void reset_traps();

}  // namespace quindle

// The book: one cookie-format file per section in texts/ (texts separated by lines that hold
// only "%"), each text stored line for line as it is written.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace quillory::builder {

// One text of a book file.
struct BookText {
  int line = 0;  // the line of its file it starts on, 1-based
  std::vector<std::string> lines;
};

// The texts of one book file, or what is wrong with it.
struct BookFileRead {
  std::vector<BookText> texts;
  std::string error;  // empty when the file holds `count` texts within the limits
};

// Reads the book file named `file` in messages, which must hold exactly `count` texts, each
// of at most kMaxTextLines lines of at most kMaxColumns columns of plain printable ASCII
// (no TAB, '}' or '~'). Blanks at line ends and empty lines around a text are dropped. An
// error names the file and its line ("texts/04-love:12: ...").
BookFileRead ReadBookFile(std::istream& in, const std::string& file, std::size_t count);

// The lines of a text as the collection stores them: the spaces that open a line as one TAB
// for each eight (LoadEntry shows a TAB as eight spaces), then the spaces left over.
std::vector<std::string> StoredLines(const std::vector<std::string>& lines);

}  // namespace quillory::builder

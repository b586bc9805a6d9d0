// The book: one cookie-format file per section in texts/ (texts separated by lines that hold
// only "%"), each text stored line for line as it is written; and the few lines whose
// indentation the stored collection keeps otherwise than the builder would by itself.
#pragma once

#include <cstddef>
#include <istream>
#include <map>
#include <string>
#include <tuple>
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

// Where a line of the book stands: its file, the text's position in it and the line's
// number in the text, all 1-based.
using BookLine = std::tuple<std::string, int, int>;

// The stored indentation of the lines that keep their own, by line: ' ' and '\t' in the
// order the collection stores them.
using StoredIndentation = std::map<BookLine, std::string>;

struct IndentationRead {
  StoredIndentation lines;
  std::string error;  // empty when every line reads
};

// Reads the indentation file named `file` in messages: lines of TAB-separated book file,
// text position, line number and the stored indentation written with 's' for a space and
// 't' for a TAB; "#" lines are comments. A line that does not read, or one named twice, is
// an error naming the file and the line.
IndentationRead ReadIndentation(std::istream& in, const std::string& file);

// The lines of a text as the collection stores them: the spaces that open a line as one TAB
// for each eight (LoadEntry shows a TAB as eight spaces) and then the spaces left over, or
// as `stored` gives them for that line. An error names the line when `stored` gives it
// indentation of another width than its own.
struct StoredText {
  std::vector<std::string> lines;
  std::string error;
};
StoredText StoredLines(const std::vector<std::string>& lines, const std::string& file, int position,
                       const StoredIndentation& stored);

}  // namespace quillory::builder

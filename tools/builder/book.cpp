/*
 * Turns a stream of "%"-separated text into line-numbered texts and checks them against the page
 * limits. ReadBookFile splits first, then compares the number of texts with the caller's count,
 * and only then passes each text to LimitBroken, so a wrong count hides limit errors. The first
 * failure ends the read with the texts cleared and the error set. StoredLines works separately, on
 * lines already split.
 */
#include "tools/builder/book.h"

#include <algorithm>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

// What keeps the text from a page, with the line of the file it concerns, or empty.
std::string LimitBroken(const BookText& text, const std::string& file, int number) {
  const std::vector<std::string>& lines = text.lines;
  const std::string where =
      file + ":" + std::to_string(text.line) + ": text " + std::to_string(number);
  if (lines.empty()) return where + " is empty";
  if (static_cast<int>(lines.size()) > kMaxTextLines) {
    return where + " has " + std::to_string(lines.size()) + " lines, more than the " +
           std::to_string(kMaxTextLines) + " a page holds";
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string at = file + ":" + std::to_string(text.line + static_cast<int>(l)) +
                           ": text " + std::to_string(number) + " line " + std::to_string(l + 1);
    if (static_cast<int>(lines[l].size()) > kMaxColumns) {
      return at + " has " + std::to_string(lines[l].size()) + " columns, more than " +
             std::to_string(kMaxColumns);
    }
    // The unsigned type makes bytes above 127 fail as ch > 126 instead of turning negative.
    for (unsigned char ch : lines[l]) {
      if (ch < 32 || ch > 126 || ch == '}' || ch == '~') {
        return at + " holds the character code " + std::to_string(ch) +
               ", not plain printable ASCII other than '}' and '~'";
      }
    }
  }
  return "";
}

}  // namespace

BookFileRead ReadBookFile(std::istream& in, const std::string& file, std::size_t count) {
  BookFileRead read;
  // The text being read, with the blank lines met since its last line that is not blank.
  BookText current{1, {}};
  int blank = 0;
  // Moves current away, so it must be assigned anew before more lines are added.
  auto close = [&] {
    read.texts.push_back(std::move(current));
    blank = 0;
  };
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = TrimRight(line);
    if (line == "%") {
      close();
      current = BookText{number + 1, {}};
      continue;
    }
    if (line.empty()) {
      if (current.lines.empty()) {
        current.line = number + 1;
      } else {
        ++blank;
      }
      continue;
    }
    // Blank lines are written only once another line follows them, which keeps inner ones and
    // drops trailing ones.
    current.lines.insert(current.lines.end(), blank, "");
    blank = 0;
    current.lines.push_back(line);
  }
  // A file that ends with its last "%" has no text after it.
  if (!current.lines.empty() || read.texts.empty()) close();
  if (read.texts.size() != count) {
    read.error = file + " holds " + std::to_string(read.texts.size()) +
                 " texts, but its section needs " + std::to_string(count);
    read.texts.clear();
    return read;
  }
  for (std::size_t t = 0; t < read.texts.size(); ++t) {
    read.error = LimitBroken(read.texts[t], file, static_cast<int>(t + 1));
    if (!read.error.empty()) {
      read.texts.clear();
      return read;
    }
  }
  return read;
}

std::vector<std::string> StoredLines(const std::vector<std::string>& lines) {
  std::vector<std::string> stored;
  for (const std::string& line : lines) {
    // An empty line gives npos, which min turns into 0. With 19 leading spaces the result is two
    // TABs and three spaces.
    const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
    std::string indentation(spaces / 8, '\t');
    indentation.append(spaces % 8, ' ');
    stored.push_back(indentation + line.substr(spaces));
  }
  return stored;
}

}  // namespace quillory::builder

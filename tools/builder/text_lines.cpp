/*
 * Classifies and measures single lines by their opening and closing characters, and turns text
 * into comparison keys and hashes. The line tests build on TextStart, which gives the line's size
 * for a blank line, so taking a substring there yields an empty string. Apart from Fail, which
 * ends the process, the functions keep no state and can be called in any order.
 */
#include "tools/builder/text_lines.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace quillory::builder {

void Fail(const std::string& message) {
  std::fprintf(stderr, "corpus builder: %s\n", message.c_str());
  std::exit(1);
}

int Columns(std::string_view line) {
  int width = 0;
  // A TAB adds a flat 8 wherever it stands, not the distance to the next tab stop: "a\tb" is 10
  // wide.
  for (char c : line) width += c == '\t' ? 8 : 1;
  return width;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string Indentation(const std::string& line) {
  return line.substr(0, TextStart(line));
}

std::size_t TextStart(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? line.size() : first;
}

bool IsAttribution(std::string_view line) {
  return line.substr(TextStart(line), 2) == "--";
}

bool EndsSentence(std::string_view line) {
  // Looks at the very last character, so a trailing blank makes the answer false.
  return !line.empty() && std::string_view(".?!\"')]").find(line.back()) != std::string::npos;
}

bool IsHeading(std::string_view line) {
  // Prose is wrapped at 72..78 columns; a heading stands well short of that.
  return !line.empty() && line.back() == ':' && Columns(line) < 45;
}

bool IsQuotedLine(std::string_view line) {
  return line.substr(TextStart(line), 1) == ">";
}

// Each branch moves i just past one kind of label, or returns 0; the shared end then checks the
// gap before the text. For "<Viiru> wolfie" the '>' is at 6, i becomes 7 and the result is 8.
std::size_t LabelEnd(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  auto alpha = [&line](std::size_t at) {
    return at < line.size() && std::isalpha(static_cast<unsigned char>(line[at]));
  };
  auto digit = [&line](std::size_t at) {
    return at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
  };
  // At least one space must follow the label, so "3.14" is not item 3.
  std::size_t min_gap = 1;
  if (std::isupper(static_cast<unsigned char>(line[i]))) {
    const std::size_t name = i;
    while (alpha(i) && i - name < 12) ++i;
    // A second name: "Nurse Donna:"
    if (i + 1 < line.size() && line[i] == ' ' &&
        std::isupper(static_cast<unsigned char>(line[i + 1]))) {
      const std::size_t second = ++i;
      while (alpha(i) && i - second < 12) ++i;
      if (i >= line.size() || line[i] != ':') return 0;
    }
    if (i < line.size() && line[i] == '.' && i == name + 1) {
      min_gap = 2;  // "A.  Borofkin.", not "A. Smith said"
    } else if (i >= line.size() || line[i] != ':') {
      return 0;
    }
    ++i;
  } else if (line[i] == '<') {
    // A nick in a chat log: "<Viiru> wolfie: ..."
    const std::size_t close = line.find('>', i);
    // Allows at most 15 characters between the brackets and no space; when the line has no space,
    // find returns npos, which is never below close.
    if (close == std::string::npos || close > i + 16 || line.find(' ', i) < close) return 0;
    i = close + 1;
  } else if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == ' ') {
    ++i;
  } else if (line[i] == '(') {
    const std::size_t inside = ++i;
    while ((digit(i) || alpha(i)) && i - inside < 3) ++i;
    if (i == inside || i >= line.size() || line[i] != ')') return 0;
    ++i;
  } else if (digit(i)) {
    // Stops after two digits, so "1992." meets a third digit instead of '.' or ')' and is no
    // label.
    const std::size_t number = i;
    while (digit(i) && i - number < 2) ++i;
    if (i >= line.size() || (line[i] != '.' && line[i] != ')')) return 0;
    ++i;
  } else {
    return 0;
  }
  // A label alone on its line counts, with its text starting at the end: "Q:" gives 2.
  if (i == line.size()) return i;
  const std::size_t text = line.find_first_not_of(' ', i);
  if (text == std::string::npos || text - i < min_gap) return 0;
  return text;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  // The rest after the last TAB is a field even when empty, so "a\t" gives two fields and an empty
  // line gives one.
  fields.push_back(line.substr(start));
  return fields;
}

std::string LettersAndDigits(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The cast matters: std::isalnum is undefined for a negative char, which bytes above 127 can
    // be.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

// Every step can be undone (the multipliers are odd), so different inputs never collide here; 0
// stays 0.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  return h;
}

std::uint64_t TextHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  // Reading bytes as unsigned keeps the hash independent of whether char is signed.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return Mix(h);
}

}  // namespace quillory::builder

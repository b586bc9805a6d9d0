// Small helpers over the lines of a text, shared by the setter's steps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::typeset {

// The number of spaces that open the line.
int IndentOf(std::string_view line);
// The line without the spaces that open it.
std::string_view TextOf(std::string_view line);
// The line's width in columns.
inline int Width(std::string_view line) {
  return static_cast<int>(line.size());
}
// The line without spaces at its end.
std::string TrimRight(std::string_view line);
// `count` spaces.
inline std::string Spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// True when the text closes a sentence: '.', '?' or '!', maybe followed by closing quotes
// or brackets.
bool EndsSentence(std::string_view text);
// True for a word that ends in a full stop without closing a sentence: "Mr.", "e.g.", "J.".
bool IsAbbreviation(std::string_view word);
// The words of a line (split at spaces).
std::vector<std::string> WordsOf(std::string_view line);
bool IsLower(char c);
bool IsUpper(char c);
bool IsLetter(char c);

// True when the line's text starts with "--" followed by a space or a letter.
bool OpensWithDash(std::string_view line);
// Where the text starts after a label that opens a line of a dialogue or a list ("Q:",
// "Norm:  Hey", "A.  Borofkin.", "- ", "* ", "(7) You", "12. Then"), or 0 when it has none.
std::size_t LabelEnd(std::string_view line);
// True when the label that opens the line is a list's mark rather than a speaker's name.
bool IsListMark(std::string_view line);
// True for a short line that ends in a colon and heads what follows ("Murphy's Law:").
bool IsHeadingLine(std::string_view line);
// True when runs of spaces inside the line align columns (a table) or the line is mostly
// not letters (a drawing).
bool LooksLikeLayout(std::string_view line);
// True when the words are English: enough of its common short words among them.
bool LooksEnglish(const std::vector<std::string>& lines);

}  // namespace quillory::typeset

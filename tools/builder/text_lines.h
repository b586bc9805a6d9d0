// Small helpers over the lines of one text, shared by every step of the corpus builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::builder {

// Tighter than the stored format allows, so that every framed page fits between the bars.
inline constexpr int kMaxColumns = 68;
inline constexpr int kMaxTextLines = 15;  // plus the empty first and last line: 17

// Prints "corpus builder: MESSAGE" on stderr and ends the builder with status 1.
[[noreturn]] void Fail(const std::string& message);

// The width of a line on screen, a TAB counting 8.
int Columns(std::string_view line);
// The line without trailing spaces, TABs and CR.
std::string TrimRight(std::string s);
// The blanks that open the line.
std::string Indentation(const std::string& line);
// The column (0-based) of the first character that is not a blank, or the line's size.
std::size_t TextStart(std::string_view line);
// True when the line's text starts with "--".
bool IsAttribution(std::string_view line);
// True when the line closes a sentence: '.', '?', '!' or a closing quote or bracket.
bool EndsSentence(std::string_view line);
// True for a short line that ends in a colon and heads what follows ("Humor in the Court:").
bool IsHeading(std::string_view line);
// True for a line of quoted mail (">" opens its text).
bool IsQuotedLine(std::string_view line);
// Where the text starts after a label that opens a line of a dialogue, a chat or a list
// ("Q:", "Norm:  Hey", "A.  Borofkin.", "<Viiru> wolfie", "* ", "(7)\tYou", "12. Then"),
// or 0 when the line has none.
std::size_t LabelEnd(const std::string& line);
// The TAB-separated fields of a line of a table (one field when it holds no TAB).
std::vector<std::string> Fields(const std::string& line);
// The lower-cased letters and digits of `text`.
std::string LettersAndDigits(std::string_view text);
// A well-mixed 64-bit hash of `text`, the same on every machine.
std::uint64_t TextHash(std::string_view text);
// A 64-bit finaliser (splitmix64).
std::uint64_t Mix(std::uint64_t h);

}  // namespace quillory::builder

// The user's own fortune cookie files for the shell commands: texts separated by lines
// holding "%", read with no index file in one pass, a piece at a time, each text handed on as
// a view into the piece it lies in; their bytes (Latin-1 or UTF-8) are kept as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// The most the files given may hold in all: more is refused, before it is read where the
// size is known, as something no reader of cookies means.
inline constexpr std::size_t kMaxCookieBytes = std::size_t{256} << 20;

// Sees each text of a walk: its number (1.. across the files) and its lines with their line
// ends (LF or CR LF, the last line perhaps without one), a view valid during the call only.
using CookieVisitor = std::function<void(std::uint32_t number, std::string_view text)>;

// Reads the files at `paths` in order ("-" is standard input) a piece at a time, never more
// than a piece and the text it ends in, and hands each text to `visit`. Texts are separated
// by lines holding "%" alone (or "%" CR); a text of blank lines only, as before a leading "%"
// or after a closing one, is no text. Returns the error that ended the walk, without
// "quillory: ", such as "cannot read notes: Is a directory" or "big: too large (more than
// 256 MiB of texts in all)"; empty once every file was read. A missing or unreadable file, a
// folder, a file that is not text (it holds a NUL byte, as strfile's index beside every
// fortune file does), a file of no texts and more than `limit` bytes in all are errors; what
// `visit` saw before one is to be dropped.
std::string WalkCookieFiles(std::span<const std::string> paths, const CookieVisitor& visit,
                            std::size_t limit = kMaxCookieBytes);

// A text as the shell prints it: every line ending with LF, a CR before the LF being part of
// the line end, so none comes out.
std::string PrintedCookie(std::string_view text);

// The number of characters of PrintedCookie(text), each line end counting as one as fortune
// counts them: code points when the text is valid UTF-8, else bytes (one a character in
// Latin-1).
std::size_t CookieLength(std::string_view text);

// Case-insensitive for a..z, as --find matches: the 0-based offset in `text` of the first
// occurrence of `pattern` that lies within one line (a CR before LF is no part of a line), or
// npos. Built once per pattern, then used for every text.
class CookieSearch {
 public:
  explicit CookieSearch(std::string_view pattern);
  std::size_t FindIn(std::string_view text) const;

 private:
  // True when the pattern is at `at` (the text has room for it there).
  bool MatchesAt(std::string_view text, std::size_t at) const;
  std::string pattern_;  // upper-cased
  bool has_line_end_ = false;
  bool has_cr_ = false;
};

// Text as it may go to a terminal: each control character shown as less shows it, in caret
// notation (^[ for ESC, ^? for DEL, ^M for a CR that ends no line), a C1 control as <U+009B>
// in UTF-8 or <9B> as a byte of its own, so that no escape sequence reaches the terminal.
// TAB and LF stay; every other byte passes as it is.
std::string ShowControls(std::string_view text);

}  // namespace quillory

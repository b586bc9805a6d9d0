// The user's own fortune cookie files for the shell commands: texts separated by lines
// holding "%", read whole with no index file, their bytes (Latin-1 or UTF-8) kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// The texts of a file's contents, in order: each is its lines up to the next "%" line (a
// CR before the line end is allowed there), every line ending with LF. A text of blank
// lines only, as before a leading "%" or after a closing one, is no text.
std::vector<std::string> SplitCookies(std::string_view contents);

// What reading a cookie file gave: its texts, or why it cannot be used.
struct CookieFile {
  std::vector<std::string> texts;
  std::string error;  // empty on success, else the reason, such as "Is a directory"
};

// Reads the file at `path` whole and splits it. A missing or unreadable file, a folder, a
// file larger than 256 MiB and a file of no texts give an error.
CookieFile ReadCookieFile(const std::string& path);

// The number of characters of a text, each line end counting as one as fortune counts them:
// code points when the text is valid UTF-8, else bytes (one a character in Latin-1).
std::size_t CookieLength(std::string_view text);

}  // namespace quillory

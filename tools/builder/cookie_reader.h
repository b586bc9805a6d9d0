// Reading the fortune cookie files: each file holds texts separated by lines of "%".
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace quillory::builder {

// One text as it stands in its cookie file.
struct RawText {
  std::string file;
  int position = 0;  // 1-based number of the text inside its file
  int line = 0;      // the 1-based line of its file where the cookie starts
  std::vector<std::string> lines;
};

// The cookie files in `folder` the collection reads, by name in byte order: plain files
// only (not the .dat indexes, the .u8 links), without the drawings and the texts that are
// not English reading matter.
std::vector<std::string> ListCookieFiles(const std::filesystem::path& folder);

// Every text of one cookie file, "%" lines as separators; empty texts keep their number.
std::vector<RawText> ReadCookies(std::istream& in, const std::string& file);

}  // namespace quillory::builder

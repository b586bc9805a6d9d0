/*
 * Lists the cookie files of a folder and splits one file's stream into numbered texts. The two
 * functions share no state, and the caller opens the stream.
 */
#include "tools/builder/cookie_reader.h"

#include <algorithm>
#include <set>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

// Drawings, and texts that are not English reading matter.
const std::set<std::string> kSkippedFiles = {"ascii-art", "ethnic", "translate-me"};

}  // namespace

std::vector<std::string> ListCookieFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    // A dot anywhere in the name excludes the file.
    if (!item.is_regular_file() || item.is_symlink() || name.find('.') != std::string::npos) {
      continue;
    }
    if (!kSkippedFiles.count(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<RawText> ReadCookies(std::istream& in, const std::string& file) {
  std::vector<RawText> texts;
  RawText current{file, 1, 1, {}};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Trimming serves the comparison only; text lines are stored as read.
    if (TrimRight(line) == "%") {
      texts.push_back(std::move(current));
      // The finished text is already in the vector, so size + 1 is the next position, even after
      // an empty text.
      current = RawText{file, static_cast<int>(texts.size()) + 1, number + 1, {}};
    } else {
      current.lines.push_back(line);
    }
  }
  if (!current.lines.empty()) texts.push_back(std::move(current));
  return texts;
}

}  // namespace quillory::builder

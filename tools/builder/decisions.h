// Editorial decisions as data: for texts of the fortune files, by their DecisionKey, whether
// a reader kept or dropped them, the section they suit and why a drop was dropped. The
// builder applies them before its own rules, which judge only the texts without one.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillory::builder {

// The reasons a reader gives for a drop, in the order the build log lists them.
inline constexpr std::array<std::string_view, 9> kDropReasons = {
    "off-theme", "chat",      "code",    "label", "prediction",
    "duplicate", "offensive", "in-joke", "broken"};

struct Decision {
  bool keep = false;
  int section = 0;  // the section the text suits: 1, 2, 4, 6, 8 or 10
  int reason = -1;  // into kDropReasons for a drop, -1 for a keep
};

// The decisions by DecisionKey.
using Decisions = std::unordered_map<std::string, Decision>;

struct DecisionsRead {
  Decisions decisions;
  std::string error;  // empty when every line reads
};

// Reads a decisions file named `file` in messages: lines of TAB-separated key (16 lower-case
// hex digits), "keep" or "drop", section, reason (one of kDropReasons for a drop, empty for
// a keep) and an excerpt for people; "#" lines and empty lines are comments. A line that
// does not read, or a key decided twice, is an error naming the file and the line.
DecisionsRead ReadDecisions(std::istream& in, const std::string& file);

}  // namespace quillory::builder

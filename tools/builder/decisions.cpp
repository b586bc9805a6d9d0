/*
 * Reads a table of verdicts, one per line, into a map from key to Decision. ReadDecisions splits
 * each line into fields, and ParseDecision checks them in order and fills the Decision, returning
 * an empty string on success. The first bad line stops the read and clears what was gathered, so a
 * caller gets all decisions or an error.
 */
#include "tools/builder/decisions.h"

#include <algorithm>
#include <vector>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

// Upper-case hex digits are refused, so a key has just one spelling.
bool IsKey(const std::string& key) {
  return key.size() == 16 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The decision one line states, or what is wrong with it.
std::string ParseDecision(const std::vector<std::string>& fields, Decision& d) {
  if (fields.size() != 5) {
    return "has " + std::to_string(fields.size()) +
           " fields, not the 5 of key, verdict, "
           "section, reason and excerpt";
  }
  if (!IsKey(fields[0])) return "has the key \"" + fields[0] + "\", not 16 hex digits";
  if (fields[1] != "keep" && fields[1] != "drop") {
    return "has the verdict \"" + fields[1] + "\", not keep or drop";
  }
  d.keep = fields[1] == "keep";
  const std::string& section = fields[2];
  if (section != "1" && section != "2" && section != "4" && section != "6" && section != "8" &&
      section != "10") {
    return "has the section \"" + section + "\", not 1, 2, 4, 6, 8 or 10";
  }
  // The list above admits only short decimal numbers, so stoi cannot throw here.
  d.section = std::stoi(section);
  const auto reason = std::find(kDropReasons.begin(), kDropReasons.end(), fields[3]);
  // A kept text must leave the reason field empty, while a dropped one must match an entry of
  // kDropReasons exactly.
  if (d.keep) {
    if (!fields[3].empty()) return "keeps the text but gives the reason \"" + fields[3] + "\"";
    return "";
  }
  if (reason == kDropReasons.end())
    return "drops the text for \"" + fields[3] + "\", which is none of the reasons";
  // Stored as a 0-based index, so reordering kDropReasons changes what the number means.
  d.reason = static_cast<int>(reason - kDropReasons.begin());
  return "";
}

}  // namespace

DecisionsRead ReadDecisions(std::istream& in, const std::string& file) {
  DecisionsRead read;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // getline leaves the CR of a CR LF ending, which would otherwise stick to the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = Fields(line);
    Decision d;
    std::string error = ParseDecision(fields, d);
    // emplace leaves an existing key untouched and returns false, which exposes duplicates.
    if (error.empty() && !read.decisions.emplace(fields[0], d).second) {
      error = "decides the key " + fields[0] + " a second time";
    }
    if (!error.empty()) {
      read.error = file + " line " + std::to_string(number) + " " + error;
      read.decisions.clear();
      return read;
    }
  }
  return read;
}

}  // namespace quillory::builder

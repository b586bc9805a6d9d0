/*
 * Turns a file of the project's own texts into candidates and looks for texts that repeat others.
 * Reading stops at the first broken limit and reports it as a message instead of throwing. The
 * repeat check then takes the candidates' keys and trigrams and compares them with the fortune
 * texts and with each other.
 */
#include "tools/builder/own_texts.h"

#include <unordered_map>

#include "tools/builder/similarity.h"
#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

// What keeps the text from a page, or empty.
std::string LimitBroken(const std::vector<std::string>& lines) {
  if (lines.empty()) return "is empty";
  if (static_cast<int>(lines.size()) > kMaxTextLines) {
    return "has " + std::to_string(lines.size()) + " lines, more than the " +
           std::to_string(kMaxTextLines) + " a page holds";
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string where = "line " + std::to_string(l + 1);
    if (static_cast<int>(lines[l].size()) > kMaxColumns) {
      return where + " has " + std::to_string(lines[l].size()) + " columns, more than " +
             std::to_string(kMaxColumns);
    }
    // Unsigned, so that a byte above 127 is reported by its positive code, such as 195, even where
    // char is signed.
    for (unsigned char ch : lines[l]) {
      if (ch < 32 || ch > 126 || ch == '}' || ch == '~') {
        return where + " holds the character code " + std::to_string(ch) +
               ", not plain printable ASCII other than '}' and '~'";
      }
    }
  }
  return "";
}

// Fills only part of what MakeCandidate does: no hash, themes or head word, and no editorial rule
// is applied.
Candidate OwnCandidate(const RawText& raw, std::vector<std::string> lines) {
  Candidate c;
  c.file = raw.file;
  c.position = raw.position;
  c.lines = std::move(lines);
  c.source_fits = true;
  // Must match the sum in MakeCandidate: lines of 10 and 20 characters give 3 + 12 + 22 = 37.
  c.stored = 3;
  for (const std::string& l : c.lines) c.stored += l.size() + 2;
  const std::vector<std::string> words = NearDuplicateWords(c.lines);
  for (const std::string& w : words) c.key += w;
  c.trigrams = WordTrigrams(words);
  return c;
}

std::string Where(const std::string& file, int position) {
  return file + " text " + std::to_string(position);
}

}  // namespace

OwnFileRead ReadOwnFile(std::istream& in, const std::string& file, std::size_t count) {
  OwnFileRead read;
  std::vector<RawText> raws = ReadCookies(in, file);
  // A file that ends with its last "%" has no text after it.
  if (!raws.empty() && raws.back().lines.empty()) raws.pop_back();
  // Checked before trimming, so a blank text between two others still counts here and is reported
  // as empty below.
  if (raws.size() != count) {
    read.error = file + " holds " + std::to_string(raws.size()) + " texts, but its section needs " +
                 std::to_string(count);
    return read;
  }
  for (const RawText& raw : raws) {
    std::vector<std::string> lines;
    // Trimming comes before the limits, so blanks at a line's end never make it too wide.
    for (const std::string& l : raw.lines) lines.push_back(TrimRight(l));
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (const std::string broken = LimitBroken(lines); !broken.empty()) {
      read.error = Where(file, raw.position) + " " + broken;
      // An error leaves no half-read list behind.
      read.texts.clear();
      return read;
    }
    read.texts.push_back(OwnCandidate(raw, std::move(lines)));
  }
  return read;
}

std::string FirstBorrowedText(const OwnTexts& own, const std::vector<RawText>& fortune) {
  // Where each text read so far stands, fortune texts first, by number.
  std::vector<std::string> known;
  std::unordered_map<std::string, std::size_t> by_key;
  TrigramIndex index;
  auto add = [&](const std::string& where, const std::string& key,
                 const std::vector<std::uint64_t>& trigrams) {
    // The number is taken before `known` grows, so it is the index `where` gets; for a repeated
    // key emplace keeps the first text.
    by_key.emplace(key, known.size());
    index.Add(known.size(), trigrams);
    known.push_back(where);
  };
  for (const RawText& raw : fortune) {
    std::vector<std::string> lines;
    for (const std::string& l : raw.lines) lines.push_back(TrimRight(l));
    const std::vector<std::string> words = NearDuplicateWords(lines);
    std::string key;
    for (const std::string& w : words) key += w;
    // A text without words would otherwise match on an empty key.
    if (!key.empty()) add(Where(raw.file, raw.position), key, WordTrigrams(words));
  }
  for (const std::vector<Candidate>& texts : own) {
    for (const Candidate& c : texts) {
      const std::string where = Where(c.file, c.position);
      // Keys have no word breaks, so "can not" equals "cannot" here though their trigrams may
      // differ.
      if (const auto it = by_key.find(c.key); it != by_key.end()) {
        return where + " says the same as " + known[it->second];
      }
      const std::vector<std::size_t> similar = index.Similar(c.trigrams, kSameQuotation);
      if (!similar.empty()) {
        // The wording doesn't follow kSameQuotation; change both together.
        return where + " shares half or more of its word 3-grams with " + known[similar[0]];
      }
      // Added only after its own check, so a text never matches itself and the later of two is
      // reported.
      add(where, c.key, c.trigrams);
    }
  }
  return "";
}

}  // namespace quillory::builder

// The book against the fortune cookie files its texts came from (Debian's fortunes and
// fortunes-min): every text drawn from them names its cookie and is recognisably that text,
// and none of Quillory's own texts says what one of them says. Skipped, with a message,
// where those packages are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "corpus/shape.h"
#include "support/book_files.h"
#include "tools/builder/selection.h"
#include "tools/builder/similarity.h"
#include "tools/builder/text_lines.h"
#include "tools/builder/wrap.h"

namespace quillory {
namespace {

using Lines = std::vector<std::string>;

const std::filesystem::path kFortunes = QUILLORY_FORTUNE_DIR;

// Skips the test unless the files of both packages are there.
#define REQUIRE_FORTUNE_FILES()                                                  \
  do {                                                                           \
    if (!std::filesystem::exists(kFortunes / "fortunes") ||                      \
        !std::filesystem::exists(kFortunes / "men-women")) {                     \
      GTEST_SKIP() << "the fortune files are not in " << kFortunes.string()      \
                   << ": install the Debian packages fortunes and fortunes-min"; \
    }                                                                            \
  } while (false)

// The cookies of a fortune file by the line each starts on ("%" lines as separators).
const std::map<int, Lines>& Cookies(const std::string& file) {
  static std::map<std::string, std::map<int, Lines>> files;
  auto [at, fresh] = files.try_emplace(file);
  if (fresh) {
    std::ifstream in(kFortunes / file, std::ios::binary);
    int start = 1;
    std::string line;
    Lines cookie;
    for (int number = 1; std::getline(in, line); ++number) {
      if (builder::TrimRight(line) == "%") {
        at->second[start] = cookie;
        cookie.clear();
        start = number + 1;
      } else {
        cookie.push_back(line);
      }
    }
    if (!cookie.empty()) at->second[start] = cookie;
  }
  return at->second;
}

// A source text as a page shows it when its lines are kept: blanks at line ends and empty
// lines around it gone, a TAB at the start of a line eight spaces, a TAB after text the
// spaces to the next tab stop.
Lines AsShown(const Lines& source) {
  Lines lines;
  for (const std::string& raw : source) {
    std::string line;
    bool text = false;
    for (char c : raw) {
      text = text || (c != ' ' && c != '\t');
      if (c == '\t') {
        line += text ? std::string(8 - line.size() % 8, ' ') : std::string(8, ' ');
      } else {
        line += c;
      }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string Letters(const Lines& lines) {
  std::string letters;
  for (const std::string& line : lines) {
    for (char c : line) {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
  }
  return letters;
}

// The lines without the sense numbers ("1. ", "2. ") that open a definition's lines where
// the editor merged two definitions of one head word.
Lines WithoutSenseNumbers(Lines lines) {
  for (std::string& line : lines) {
    const std::size_t start = builder::TextStart(line);
    if (start + 2 < line.size() && std::isdigit(static_cast<unsigned char>(line[start])) &&
        line[start + 1] == '.' && line[start + 2] == ' ') {
      line.erase(start, 3);
    }
  }
  return lines;
}

// The words of every line, letters and digits lower-cased, attributions too.
std::vector<std::string> AllWords(const Lines& lines) {
  std::vector<std::string> words;
  std::string word;
  for (const std::string& line : lines) {
    for (char c : line + ' ') {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (c == ' ' && !word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
  }
  return words;
}

// How many words must be put in, taken out or changed to make one list the other.
std::size_t WordEdits(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// An entry is recognisably its cookie's text when the letters of one stand in the other's,
// or half their word 3-grams are shared. The dictionary's head word in its one style
// ("polygon:" as "Polygon, n.:") and the numbers of merged senses do not count; nor, in an
// entry whose slips the editor corrected, two words put right (a quarter of its words at most).
bool IsThatCookie(Lines entry, const Lines& source, int section, const std::string& change) {
  if (section == 10 && !entry.empty() && !source.empty() &&
      builder::HeadWord(entry[0]) == builder::HeadWord(source[0])) {
    entry[0] = source[0];
  }
  if (change.find("merged") != std::string::npos) entry = WithoutSenseNumbers(entry);
  const std::string letters = Letters(entry);
  const std::string cookie = Letters(source);
  if (!letters.empty() && !cookie.empty() &&
      (letters.find(cookie) != std::string::npos || cookie.find(letters) != std::string::npos)) {
    return true;
  }
  if (builder::Jaccard(builder::WordTrigrams(builder::NearDuplicateWords(entry)),
                       builder::WordTrigrams(builder::NearDuplicateWords(source))) >=
      builder::kSameQuotation) {
    return true;
  }
  const std::vector<std::string> words = AllWords(entry);
  const std::size_t edits = WordEdits(words, AllWords(source));
  return change.find("corrected") != std::string::npos && edits <= 2 && 4 * edits <= words.size();
}

// Each book text drawn from the fortune files with its source, shown as a page would.
struct Sourced {
  std::string where;  // "01-assorted-quotes text 12 (people:3153)"
  int section;
  Lines entry;
  Lines source;
  std::string change;
};

std::vector<Sourced> SourcedTexts() {
  std::vector<Sourced> out;
  std::map<int, std::vector<Lines>> book;
  for (const test::Provenance& p : test::ReadProvenance(QUILLORY_TEXTS_DIR)) {
    auto [at, fresh] = book.try_emplace(p.section);
    if (fresh) at->second = test::BookTexts(QUILLORY_TEXTS_DIR, p.section);
    const std::string where = std::string(kSections[p.section - 1].file) + " text " +
                              std::to_string(p.position) + " (" + p.file + ":" +
                              std::to_string(p.line) + ")";
    const std::map<int, Lines>& cookies = Cookies(p.file);
    const auto cookie = cookies.find(p.line);
    if (p.position < 1 || p.position > static_cast<int>(at->second.size()) ||
        cookie == cookies.end()) {
      ADD_FAILURE() << where << " names no cookie of the fortune files";
      continue;
    }
    out.push_back(
        {where, p.section, at->second[p.position - 1], AsShown(cookie->second), p.change});
  }
  return out;
}

// Every text of the sections drawn from the fortune files has one provenance line, in
// order, naming a cookie whose text it recognisably is: the letters of one contained in the
// other's, or half the word 3-grams shared, unless the editor rewrote it.
TEST(Provenance, EveryTextNamesTheCookieItCameFrom) {
  REQUIRE_FORTUNE_FILES();
  std::map<int, int> positions;
  for (const test::Provenance& p : test::ReadProvenance(QUILLORY_TEXTS_DIR)) {
    ASSERT_TRUE(p.section >= 1 && p.section <= kSectionCount) << p.section;
    EXPECT_FALSE(kSections[p.section - 1].own) << "section " << p.section << " is Quillory's own";
    EXPECT_EQ(p.position, ++positions[p.section]) << "section " << p.section;
  }
  for (const SectionShape& s : kSections) {
    EXPECT_EQ(positions[s.number], s.own ? 0 : s.entries) << "section " << s.number;
  }
  const std::vector<Sourced> texts = SourcedTexts();
  EXPECT_EQ(texts.size(), 4587u);
  for (const Sourced& t : texts) {
    if (t.change.find("rewritten") != std::string::npos) continue;
    EXPECT_TRUE(IsThatCookie(t.entry, t.source, t.section, t.change))
        << t.where << " is not that cookie's text: " << t.entry.front();
    // A dictionary entry merged from two holds the second cookie's definition as well.
    const std::size_t merged = t.change.find("merged:");
    if (merged == std::string::npos) continue;
    const std::string second = t.change.substr(merged + 7, t.change.find(',', merged) - merged - 7);
    const std::size_t colon = second.rfind(':');
    const std::map<int, Lines>& cookies = Cookies(second.substr(0, colon));
    const auto cookie = cookies.find(std::atoi(second.c_str() + colon + 1));
    if (colon == std::string::npos || cookie == cookies.end()) {
      ADD_FAILURE() << t.where << " was merged with " << second << ", which is no cookie";
      continue;
    }
    Lines definition = AsShown(cookie->second);
    definition.erase(definition.begin());  // its head word is the entry's
    EXPECT_NE(Letters(WithoutSenseNumbers(t.entry)).find(Letters(definition)), std::string::npos)
        << t.where << " does not hold the definition of " << second;
  }
}

bool AllFit(const Lines& lines) {
  return std::all_of(lines.begin(), lines.end(),
                     [](const std::string& l) { return l.size() <= 68; });
}

// A text whose source lines all fit keeps them: verse, lists and short prose stay as their
// author broke them. The dictionary puts a head word in its one style ("academy:" becomes
// "Academy, n.:", "ambition, n:" "Ambition, n.:"), and nothing else.
TEST(Provenance, TextsWhoseSourceLinesFitKeepThem) {
  REQUIRE_FORTUNE_FILES();
  int kept = 0;
  for (const Sourced& t : SourcedTexts()) {
    if (!AllFit(t.source) || !t.change.empty()) continue;
    Lines lines = t.entry;
    if (t.section == 10 && lines[0] == builder::WithPartOfSpeech(t.source)) lines[0] = t.source[0];
    EXPECT_EQ(lines, t.source) << t.where;
    ++kept;
  }
  EXPECT_GT(kept, 2000);  // the test compared most texts
}

// Balanced wrapping leaves no word alone on the last line of a prose paragraph it refilled,
// unless no fill of the same words can avoid it; a paragraph that stands as in its source
// was not refilled.
TEST(Provenance, NoOneWordLastLinesWhereATextWasRefilled) {
  REQUIRE_FORTUNE_FILES();
  auto one_word = [](const std::string& line) {
    return line.find(' ', line.find_first_not_of(' ')) == std::string::npos;
  };
  for (const Sourced& t : SourcedTexts()) {
    if (AllFit(t.source)) continue;
    for (const builder::Paragraph& p : builder::SplitParagraphs(t.entry)) {
      if (p.lines.size() < 2 || p.attribution || !one_word(p.lines.back()) ||
          !builder::IsProse(p) ||
          std::search(t.source.begin(), t.source.end(), p.lines.begin(), p.lines.end()) !=
              t.source.end()) {
        continue;
      }
      const auto refilled = builder::FillParagraph(p.lines, p.continuation, false);
      EXPECT_TRUE(refilled && one_word(refilled->back()))
          << t.where << " leaves \"" << p.lines.back() << "\" alone";
    }
  }
}

// None of Quillory's own texts says what a text of the installed fortune files says: the
// same letters and digits, or half the word 3-grams.
TEST(Originality, NoOwnTextSaysWhatAFortuneTextSays) {
  REQUIRE_FORTUNE_FILES();
  std::set<std::string> fortune_keys;
  builder::TrigramIndex fortunes;
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(kFortunes)) {
    const std::string name = item.path().filename().string();
    if (!item.is_regular_file() || name.find('.') != std::string::npos) continue;
    for (const auto& [line, cookie] : Cookies(name)) {
      const Lines words = builder::NearDuplicateWords(cookie);
      std::string key;
      for (const std::string& w : words) key += w;
      fortune_keys.insert(key);
      fortunes.Add(names.size(), builder::WordTrigrams(words));
      names.push_back(name + ":" + std::to_string(line));
    }
  }
  ASSERT_GT(fortune_keys.size(), 10000u);
  for (const SectionShape& s : kSections) {
    if (!s.own) continue;
    const auto texts = test::BookTexts(QUILLORY_TEXTS_DIR, s.number);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string where = std::string(s.file) + " text " + std::to_string(i + 1);
      EXPECT_FALSE(fortune_keys.count(builder::NearDuplicateKey(texts[i])))
          << where << " stands in the fortune files";
      for (std::size_t other :
           fortunes.Similar(builder::WordTrigrams(builder::NearDuplicateWords(texts[i])),
                            builder::kSameQuotation)) {
        ADD_FAILURE() << where << " says much the same as " << names[other];
      }
    }
  }
}

}  // namespace
}  // namespace quillory

// The shipped book as the typesetter sets it: the rules a set page keeps, checked over every
// text of texts/. What is prose and what keeps its lines is the typesetter's own verdict
// (SplitBlocks), so the rules and the typesetter cannot disagree on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/typeset/lines.h"
#include "tools/typeset/typeset.h"

namespace quillory::typeset {
namespace {

struct BookText {
  std::string where;  // FILE:LINE
  Mode mode;
  Lines lines;
};

std::vector<BookText> ReadBook() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QUILLORY_TEXTS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
        name.find('.') == std::string::npos) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<BookText> book;
  for (const auto& path : files) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    std::size_t line = 1;
    for (Lines& text : ReadCookies(content.str())) {
      const std::size_t size = text.size();
      book.push_back({path.filename().string() + ":" + std::to_string(line),
                      ModeForFile(path.string()), std::move(text)});
      line += size + 1;
    }
  }
  return book;
}

const std::vector<BookText>& Book() {
  static const std::vector<BookText> book = ReadBook();
  return book;
}

std::string Show(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  |" + l + "\n";
  return out;
}

TEST(Book, HoldsEveryText) {
  // Ten files: 2,930 + 266 + 114 + 151 + 128 + 276 + 43 + 605 + 177 + 359 texts.
  EXPECT_EQ(Book().size(), 5049u);
}

TEST(Book, IsSetSoThatSettingItAgainChangesNothing) {
  for (const BookText& t : Book()) {
    const Lines set = SetText(t.lines, t.mode);
    EXPECT_EQ(set, t.lines) << t.where << " is not set; set, it reads\n" << Show(set);
  }
}

// No line of a prose paragraph is more than kRaggedColumns shorter than the next line of its
// indent when that line's first word would have fitted on it.
TEST(Book, HasNoProseLineThatCouldHaveTakenTheNextWord) {
  for (const BookText& t : Book()) {
    for (const Block& b : SplitBlocks(t.lines, t.mode)) {
      if (b.kind != Kind::kProse) continue;
      for (std::size_t i = 0; i + 1 < b.lines.size(); ++i) {
        const std::string& a = b.lines[i];
        const std::string& next = b.lines[i + 1];
        if (IndentOf(a) != IndentOf(next)) continue;
        const std::string first_word = WordsOf(next)[0];
        EXPECT_FALSE(Width(next) - Width(a) > kRaggedColumns &&
                     Width(a) + 1 + Width(first_word) <= kMeasure)
            << t.where << ": \"" << a << "\" could take \"" << first_word << "\"";
      }
    }
  }
}

// No paragraph of two lines or more ends on one word, or two in 12 characters, after a line
// of 45 columns or more, where a fill of its words avoids it.
TEST(Book, EndsNoParagraphOnAWidowAFillAvoids) {
  const auto widow = [](const std::string& line) {
    const std::vector<std::string> words = WordsOf(line);
    return words.size() == 1 || (words.size() == 2 && Width(TextOf(line)) <= kWidowCharacters);
  };
  for (const BookText& t : Book()) {
    for (const Block& b : SplitBlocks(t.lines, t.mode)) {
      const Lines& l = b.lines;
      if (b.kind != Kind::kProse || l.size() < 2 || !widow(l.back()) ||
          Width(l[l.size() - 2]) < 45) {
        continue;
      }
      const std::optional<Lines> filled = Fill(l, b.continuation, SpacingOf(t.mode));
      EXPECT_TRUE(filled && filled->size() >= 2 && widow(filled->back()))
          << t.where << " ends on \"" << TextOf(l.back()) << "\"";
    }
  }
}

TEST(Book, SetsTheLaterLinesOfAParagraphAtItsContinuation) {
  for (const BookText& t : Book()) {
    for (const Block& b : SplitBlocks(t.lines, t.mode)) {
      if (b.kind != Kind::kProse) continue;
      for (std::size_t i = 1; i < b.lines.size(); ++i) {
        EXPECT_EQ(IndentOf(b.lines[i]), Width(b.continuation))
            << t.where << ": \"" << b.lines[i] << "\"";
      }
    }
  }
}

TEST(Book, CarriesNoLabelAndOneFormOfAttribution) {
  for (const BookText& t : Book()) {
    const std::string_view first = TextOf(t.lines[0]);
    EXPECT_FALSE(first == "QOTD:" || first.find("Quote #") != first.npos ||
                 first.starts_with("Fun Facts"))
        << t.where << ": " << first;
    EXPECT_EQ(DropLabels(t.lines), t.lines) << t.where << " has a label or an aside";
    EXPECT_EQ(NormaliseAttributions(t.lines), t.lines) << t.where << ": an attribution";
    for (const Block& b : SplitBlocks(t.lines, Mode::kDrawn)) {
      if (b.kind != Kind::kAttribution) continue;
      EXPECT_EQ(IndentOf(b.lines[0]), kAttributionIndent) << t.where;
      EXPECT_TRUE(TextOf(b.lines[0]).starts_with("-- ")) << t.where;
      for (std::size_t i = 1; i < b.lines.size(); ++i) {
        EXPECT_EQ(IndentOf(b.lines[i]), kAttributionContinuation) << t.where;
      }
    }
  }
}

TEST(Book, SetsTheListsOfItsOwnTextsInOneStyle) {
  int lists = 0;
  for (const BookText& t : Book()) {
    if (t.mode != Mode::kOwn) continue;
    EXPECT_EQ(NormaliseLists(t.lines), t.lines) << t.where << ": a list in another style";
    for (const Block& b : SplitBlocks(t.lines, t.mode)) {
      if (b.kind != Kind::kList) continue;
      ++lists;
      EXPECT_TRUE(b.lines[0].starts_with("- ")) << t.where << ": " << b.lines[0];
      for (std::size_t i = 1; i < b.lines.size(); ++i) {
        EXPECT_EQ(IndentOf(b.lines[i]), 2) << t.where << ": " << b.lines[i];
      }
    }
  }
  EXPECT_GT(lists, 0);
}

}  // namespace
}  // namespace quillory::typeset

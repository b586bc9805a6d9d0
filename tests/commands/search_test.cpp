// The text search through the whole program: F and R, global and local, the range
// question, the progress polls, Esc, the marked match and the failure messages.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "commands/commands.h"
#include "corpus/corpus.h"
#include "platform/keys.h"
#include "platform/scripted_platform.h"
#include "support/fixture_corpus.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

using test::FixtureCorpus;
using test::ProgramDriver;

// Volume 1 holds 25 entries, Volumes 2..7 one each: 31 entries. Sections 1..9 are entries
// 1..9, section 10 is entries 10..31. Each entry after the first starts with an empty line.
//   entry 3:  "needle" twice on line 2, once more on line 4
//   entry 9:  "pin", the last entry of section 9 and the only one holding it
//   entry 14: "Needle" on line 2 (section 10)
//   entry 15: "thread"
FixtureCorpus SearchCorpus() {
  std::vector<std::vector<std::string>> entries;
  for (int k = 1; k <= 25; ++k) entries.push_back({"Filler text of entry " + std::to_string(k)});
  entries[3 - 1] = {"a NEEDLE and a needle", "nothing here", "third needle line"};
  entries[9 - 1] = {"a pin in nine"};
  entries[14 - 1] = {"one more Needle"};
  entries[15 - 1] = {"the thread"};
  return FixtureCorpus::Simple(entries);
}

// Key scripts are strings; these bytes stand for extended keys.
constexpr char kDownKey = '\x01';
constexpr char kHomeKey = '\x02';
constexpr char kUpKey = '\x03';

void QueueKey(ScriptedPlatform& platform, char c) {
  if (c == kDownKey) {
    platform.Extended(keys::kDown);
  } else if (c == kHomeKey) {
    platform.Extended(keys::kHome);
  } else if (c == kUpKey) {
    platform.Extended(keys::kUp);
  } else {
    platform.Key(static_cast<std::uint8_t>(c));
  }
}

// Esc closes the section menu that start-up opens; then `downs` times Down.
std::string From(int entry) {
  return "\x1b" + std::string(entry - 1, kDownKey);
}

std::optional<std::pair<int, int>> FindOnPage(const Screen& screen, const std::string& text) {
  for (int row = 2; row <= 22; ++row) {
    for (int column = 1; column + static_cast<int>(text.size()) - 1 <= 80; ++column) {
      bool same = true;
      for (std::size_t i = 0; i < text.size() && same; ++i) {
        same =
            screen.at(column + static_cast<int>(i), row).ch == static_cast<std::uint8_t>(text[i]);
      }
      if (same) return std::pair{column, row};
    }
  }
  return std::nullopt;
}

int CountAttrOnPage(const Screen& screen, std::uint8_t attr) {
  int count = 0;
  for (int row = 2; row <= 22; ++row) {
    for (int column = 1; column <= 80; ++column) count += screen.at(column, row).attr == attr;
  }
  return count;
}

// Whenever a search returns, EntryLines holds the current entry.
void ExpectEntryLinesOfCurrent(const Program& program) {
  CorpusState fresh = program.corpus;
  LoadEntry(fresh, program.viewer.CurrentEntry);
  EXPECT_EQ(fresh.LineCount, program.corpus.LineCount);
  for (int i = 1; i <= fresh.LineCount; ++i) {
    EXPECT_EQ(fresh.EntryLines[i].view(), program.corpus.EntryLines[i].view()) << "line " << i;
  }
}

// A whole-program run that hands over its keys one at a time, each only when the program
// reads a key, so a running search never sees them; `ahead` arrives together with the last
// of them, as keys typed ahead do. Every failure pause is recorded with its screen.
struct SearchRun {
  explicit SearchRun(const FixtureCorpus& corpus)
      : driver(DisplayKind::kColour, {}, &corpus.data()) {
    driver.platform.on_pause = [this](const Screen& screen, int) { paused.push_back(screen); };
    driver.platform.on_read_key = [this](const Screen& screen) {
      if (observe) observe(screen);
      if (driver.platform.pending_keys() != 0 || next_ == script_.size()) return;
      QueueKey(driver.platform, script_[next_++]);
      if (next_ == script_.size()) {
        for (const char c : ahead_) QueueKey(driver.platform, c);
      }
    };
  }
  void Run(const std::string& keys, const std::string& ahead = "") {
    script_ = keys;
    ahead_ = ahead;
    next_ = 0;
    driver.Run();
  }

  ProgramDriver driver;
  std::vector<Screen> paused;
  std::function<void(const Screen&)> observe;  // sees the screen at every key read

 private:
  std::string script_, ahead_;
  std::size_t next_ = 0;
};

TEST(ShowSearchFailureTest, MessageFitsModeAndRangeInYellowOnBlack) {
  struct Case {
    bool repeat, global;
    const char* message;
    int column;
  };
  const Case cases[] = {
      {true, true, "- Repeat (global) search unsuccessful -", 21},
      {true, false, "- Repeat (local) search unsuccessful -", 22},
      {false, true, "- Global search unsuccessful -", 26},
      {false, false, "- Local search unsuccessful -", 26},
  };
  const FixtureCorpus corpus = SearchCorpus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScriptedPlatform platform;
    Program program(platform, corpus.data());
    program.search.SearchGlobal = c.global;
    ShowSearchFailure(program, c.repeat);
    const std::string text = c.message;
    EXPECT_TRUE(test::TextAt(platform.screen(), c.column, 25, text));
    EXPECT_TRUE(test::AreaAttrIs(platform.screen(), c.column, 25,
                                 c.column + static_cast<int>(text.size()) - 1, 25, 0x0E));
  }
}

// Each case runs the program from start-up: `before` brings it to its starting entry, then
// `keys` are typed. Checked afterwards: the entry shown, the failure message (if any) that
// stood for 1500 ms, and how many times the keyboard was polled.
struct OutcomeCase {
  const char* name;
  std::string before;
  std::string keys;
  std::string ahead;  // typed ahead while the search starts
  int entry;
  const char* failure;  // nullptr: no failure message
  int polls;
  bool global;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(SearchOutcomeTest, ShowsEntryOrFailure) {
  const OutcomeCase& c = GetParam();
  const FixtureCorpus corpus = SearchCorpus();
  SearchRun run(corpus);
  run.Run(c.before + c.keys, c.ahead);

  const Program& program = run.driver.program;
  EXPECT_EQ(program.viewer.CurrentEntry, c.entry);
  EXPECT_EQ(program.search.SearchGlobal, c.global);
  EXPECT_EQ(run.driver.platform.key_waiting_polls(), c.polls);
  EXPECT_EQ(run.driver.platform.pending_keys(), 0u);
  ExpectEntryLinesOfCurrent(program);
  if (c.failure == nullptr) {
    EXPECT_TRUE(run.driver.platform.pauses().empty());
  } else {
    ASSERT_EQ(run.driver.platform.pauses(), std::vector<int>{1500});
    const std::string message = c.failure;
    EXPECT_TRUE(
        test::TextAt(run.paused[0], 41 - static_cast<int>(message.size() + 1) / 2, 25, message))
        << run.paused[0].RowText(25);
  }
  EXPECT_EQ(run.driver.screen().RowText(25).find("unsuccessful"), std::string::npos)
      << "the status bar is back on row 25";
}

const std::string kDowns11(11, kDownKey);
const std::string kUp{kUpKey};
const std::string kHome{kHomeKey};

INSTANTIATE_TEST_SUITE_P(
    Search, SearchOutcomeTest,
    ::testing::Values(
        // Empty text: the whole range is searched and nothing matches; R then does nothing.
        OutcomeCase{"EmptyText", From(1), "F\r\r", "", 1, "- Global search unsuccessful -", 3,
                    true},
        OutcomeCase{"EmptyTextThenR", From(1), "F\r\rR", "", 1, "- Global search unsuccessful -", 3,
                    true},
        // The range question: Enter keeps the letter, g and l in either case, Home (whose scan
        // code is 'G') and other keys ignored. "pin" is only in entry 9, outside section 8.
        OutcomeCase{"EnterKeepsGlobal", From(8), "Fpin\r\r", "", 9, nullptr, 0, true},
        OutcomeCase{"LowerL", From(8), "Fpin\rl", "", 8, "- Local search unsuccessful -", 0, false},
        OutcomeCase{"UpperL", From(8), "Fpin\rL", "", 8, "- Local search unsuccessful -", 0, false},
        OutcomeCase{"LowerGAfterLocal", From(9), "Fpin\rlF\rg", "", 9, nullptr, 0, true},
        // The first search (local, from entry 9) finds entry 9; Up then goes to entry 8.
        OutcomeCase{"EnterKeepsLocal", From(9), "Fpin\rl" + kUp + "F\r\r", "", 8,
                    "- Local search unsuccessful -", 0, false},
        OutcomeCase{"HomeIgnored", From(9), "Fpin\rl" + kUp + "F\r" + kHome + "\r", "", 8,
                    "- Local search unsuccessful -", 0, false},
        // A local search stays inside its section: from entry 8 it never looks at entry 9 (the
        // next section's first entry); from entry 20 it starts at entry 10, not at entry 20.
        OutcomeCase{"LocalFindsInOwnSection", From(9), "Fpin\rl", "", 9, nullptr, 0, false},
        OutcomeCase{"RepeatAfterLastLocalMatch", From(9), "Fpin\rlR", "", 9,
                    "- Repeat (local) search unsuccessful -", 1, false},
        OutcomeCase{"LocalStartsAtSectionStart", From(20), "Fneedle\rl", "", 14, nullptr, 1, false},
        OutcomeCase{"GlobalStartsAtEntryOne", From(20), "Fneedle\rg", "", 3, nullptr, 0, true},
        // A repeat after moving on skips the lines up to the last matching line's number: the
        // match in entry 3 was on line 2, so line 2 of entry 14 is skipped too.
        OutcomeCase{"RepeatAfterMovingSkipsLines", From(1), "Fneedle\r\r" + kDowns11 + "R", "", 14,
                    "- Repeat (global) search unsuccessful -", 2, true},
        // Esc at the prompt or the question: nothing searched. The typed text is kept at the
        // question, so R then searches for it.
        OutcomeCase{"EscAtPrompt", From(1), "F\x1b", "", 1, nullptr, 0, true},
        OutcomeCase{"EscAtQuestionKeepsText", From(1), "Fneedle\r\x1bR", "", 3, nullptr, 0, true},
        // Esc typed ahead: the search runs on to the first multiple of 10 and stops there
        // silently; a match before that is still found and the Esc goes to the command loop.
        OutcomeCase{"EscStopsAtTenthEntry", From(1), "Fthread\r\r", "\x1b", 1, nullptr, 1, true},
        OutcomeCase{"EscAfterEarlyMatch", From(1), "Fneedle\r\r", "\x1b", 3, nullptr, 0, true},
        // Two keys typed ahead: the poll at entry 10 reads one and loses it; the search ends
        // (entry 15) before the next poll, so the other Down reaches the command loop.
        OutcomeCase{"KeyAfterLastPollStays", From(1), "Fthread\r\r", std::string(2, kDownKey), 16,
                    nullptr, 1, true}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

// F, then R again and again: each step marks the entry's own characters of one match.
TEST(SearchMarkTest, FindAndRepeatMarkEachMatchInTurn) {
  struct Step {
    std::string keys;  // after start-up
    int entry;
    const char* line;     // the line on screen holding the marked match
    int offset;           // 0-based start of the match in the line
    const char* failure;  // shown by the last key, or nullptr
    std::size_t pauses;
  };
  const std::string f = From(1) + "Fneedle\r\r";
  const Step steps[] = {
      // Typed in lower case: the first occurrence on the line, in the entry's own capitals.
      {f, 3, "a NEEDLE and a needle", 2, nullptr, 0},
      // The second occurrence on the same line is never found: R goes to the next line.
      {f + "R", 3, "third needle line", 6, nullptr, 0},
      {f + "RR", 14, "one more Needle", 9, nullptr, 0},
      // After the last match the entry and its page stay as they were, mark included.
      {f + "RRR", 14, "one more Needle", 9, "- Repeat (global) search unsuccessful -", 1},
      // After a failed repeat, R starts again at line 1 of the current entry.
      {f + "RRRR", 14, "one more Needle", 9, nullptr, 1},
  };
  const FixtureCorpus corpus = SearchCorpus();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    SearchRun run(corpus);
    run.Run(step.keys);
    const Screen& screen = run.driver.screen();
    const std::uint8_t highlight = run.driver.program.viewer.HighlightAttr;
    EXPECT_EQ(highlight, 0x30);
    EXPECT_EQ(run.driver.program.viewer.CurrentEntry, step.entry);
    ExpectEntryLinesOfCurrent(run.driver.program);
    ASSERT_EQ(run.paused.size(), step.pauses);
    if (step.failure != nullptr) {
      EXPECT_TRUE(test::TextAt(run.paused.back(), 21, 25, step.failure));
    }

    const auto place = FindOnPage(screen, step.line);
    ASSERT_TRUE(place.has_value()) << screen.Text();
    const int column = place->first + step.offset;
    EXPECT_TRUE(
        test::AreaAttrIs(screen, column, place->second, column + 5, place->second, highlight));
    EXPECT_EQ(CountAttrOnPage(screen, highlight), 6) << "only the match is marked";
  }
}

// A text that runs from the end of one line into the next is not in either line; the
// first entry that holds it within one line is shown, marked where it stands.
TEST(SearchMarkTest, TextAcrossALineBreakIsNotAMatch) {
  std::vector<std::vector<std::string>> entries;
  for (int k = 1; k <= 12; ++k) entries.push_back({"Filler text of entry " + std::to_string(k)});
  entries[2 - 1] = {"a pin", "cushion on line three"};
  entries[5 - 1] = {"first line", "my pincushion"};
  const FixtureCorpus corpus = FixtureCorpus::Simple(entries);
  SearchRun run(corpus);
  run.Run(From(1) + "Fpincushion\r\r");
  EXPECT_EQ(run.driver.program.viewer.CurrentEntry, 5);
  EXPECT_EQ(run.driver.program.search.SearchLineCursor, 3);
  const Screen& screen = run.driver.screen();
  const auto place = FindOnPage(screen, "my pincushion");
  ASSERT_TRUE(place.has_value()) << screen.Text();
  const std::uint8_t highlight = run.driver.program.viewer.HighlightAttr;
  EXPECT_TRUE(test::AreaAttrIs(screen, place->first + 3, place->second, place->first + 12,
                               place->second, highlight));
  EXPECT_EQ(CountAttrOnPage(screen, highlight), 10);
}

// The polls come at entries 10, 20 and 30 only, and each one first shows the counter that
// the previous one wrote.
TEST(SearchProgressTest, PollsEveryTenthEntryAndShowsCounter) {
  const FixtureCorpus corpus = SearchCorpus();
  SearchRun run(corpus);
  std::vector<std::string> seen;
  run.driver.platform.on_key_waiting = [&seen](ScriptedPlatform& platform, int) {
    std::string cells;
    for (int column = 32; column <= 47; ++column) {
      cells += static_cast<char>(platform.screen().at(column, 25).ch);
    }
    seen.push_back(cells);
  };
  run.Run(From(1) + "Fzzz\r\r");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Searching (    )", "Searching (  10)", "Searching (  20)"}));
  ASSERT_EQ(run.paused.size(), 1u);
  EXPECT_TRUE(test::TextAt(run.paused[0], 26, 25, "- Global search unsuccessful -"));
  EXPECT_TRUE(test::AreaAttrIs(run.paused[0], 26, 25, 55, 25, 0x0E));
}

// Esc arriving while the search runs stops it at the next poll with no message, and leaves
// the screen as it was before F.
TEST(SearchProgressTest, EscDuringSearchStopsSilently) {
  const FixtureCorpus corpus = SearchCorpus();
  SearchRun before(corpus);
  before.Run(From(4));

  SearchRun run(corpus);
  run.driver.platform.on_key_waiting = [](ScriptedPlatform& platform, int poll) {
    if (poll == 2) platform.Key(keys::kEsc);
  };
  run.Run(From(4) + "Fzzz\r\r");

  const Program& program = run.driver.program;
  EXPECT_EQ(run.driver.platform.key_waiting_polls(), 2);
  EXPECT_TRUE(run.driver.platform.pauses().empty());
  EXPECT_EQ(program.viewer.CurrentEntry, 4);
  EXPECT_EQ(program.search.SearchLineCursor, 0);
  ExpectEntryLinesOfCurrent(program);
  Screen after = run.driver.screen();
  EXPECT_FALSE(after.cursor.visible());
  after.cursor = before.driver.screen().cursor;
  EXPECT_TRUE(test::ScreensEqual(before.driver.screen(), after));
}

// The range question shows the current choice with the cursor on its letter.
TEST(SearchQuestionTest, ShowsCurrentLetterWithCursorOnIt) {
  const FixtureCorpus corpus = SearchCorpus();
  SearchRun run(corpus);
  std::optional<Screen> question;
  run.observe = [&question](const Screen& screen) {
    if (screen.RowText(25).find("<G>lobal") != std::string::npos) question = screen;
  };
  run.Run(From(1) + "Fpin\rlF\r");  // the second question waits
  ASSERT_TRUE(question.has_value());
  EXPECT_TRUE(test::TextAt(*question, 25, 25, "<G>lobal or <L>ocal search? L"));
  EXPECT_TRUE(test::AreaAttrIs(*question, 25, 25, 53, 25, 0x07));
  EXPECT_EQ(question->cursor.column, 53);
  EXPECT_EQ(question->cursor.row, 25);
  EXPECT_TRUE(question->cursor.visible());
}

}  // namespace
}  // namespace quillory

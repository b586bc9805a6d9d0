// Marks in the reader: * and S mark and unmark with a heart on the page, L lists and
// follows them, B goes back to where the last run stopped, all kept in the marks file across
// runs, two readers, a damaged or unwritable file and a new edition that moves the texts;
// and C hands the entry's text to the clipboard.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/fixture_corpus.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

using ::quillory::test::FixtureCorpus;
using ::quillory::test::ProgramDriver;

constexpr std::string_view kHeart = "♥";

// Ten one-line entries of Volume 1 (the ten sections), "Entry N", with `moving` put at
// entry `at` in place of its own line.
FixtureCorpus Book(int at, const std::string& moving) {
  // Passing 0 for `at` matches no n from 1 to 10, so the book then holds ten ordinary entries and
  // `moving` is absent.
  std::vector<std::vector<std::string>> entries;
  for (int n = 1; n <= 10; ++n) {
    entries.push_back({n == at ? moving : "Entry " + std::to_string(n) + " of the book"});
  }
  return FixtureCorpus::Simple(entries);
}

// Row 23 ends with a heart one cell after the section's title.
bool ShowsHeart(const Screen& screen) {
  // Trailing blanks are stripped first, so the check holds wherever the title ends; the heart must
  // then be the very last thing on the row.
  std::string row = screen.RowText(23);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row.ends_with(std::string("- ") + std::string(kHeart));
}

std::string MarksFile(const ScriptedPlatform& platform) {
  // A marks file that does not exist reads as an empty string, so callers see "no lines" rather
  // than an error.
  std::ifstream in(std::filesystem::path(platform.data.Where()) / "marks", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of the file of `kind` ("mark" or "last"), without the key: number and words.
std::vector<std::string> Lines(const std::string& file, std::string_view kind) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = file.substr(start, end - start);
    if (line.starts_with(std::string(kind) + "\t"))
      lines.push_back(line.substr(line.find('\t', 5) + 1));
  }
  return lines;
}

TEST(Marks, StarAndSMarkListFollowAndUnmark) {
  ProgramDriver d;
  Screen after_mark;
  int reads = 0;
  // The callback sees the screen before the key is handed over, so the effect of the third key is
  // visible only at the fourth read.
  d.platform.on_read_key = [&](const Screen& s) {
    if (++reads == 4) after_mark = s;  // Esc, Down, *, then the next key
  };
  // Esc closes the opening menu on entry 1. One Down and * mark entry 2; two more Downs and s mark
  // entry 4.
  d.platform.Key(keys::kEsc).Extended(keys::kDown).Type("*").Extended(keys::kDown);
  d.platform.Extended(keys::kDown).Type("s");
  // Run has no value when the script runs out of keys; only a script that quits with q yields an
  // exit code.
  ASSERT_FALSE(d.Run().has_value());
  EXPECT_TRUE(ShowsHeart(after_mark)) << after_mark.RowText(23);
  EXPECT_TRUE(ShowsHeart(d.screen()));
  EXPECT_EQ(d.platform.pauses().size(), 2u) << "each mark confirmed briefly";
  const std::string file = MarksFile(d.platform);
  EXPECT_EQ(Lines(file, "mark"),
            (std::vector<std::string>{"2\tThe Road goes ever on and on",
                                      "4\tOh, life is a glorious cycle of song,"}));

  // The list: both, the bar on the first; Down and Enter go to entry 4.
  ProgramDriver list;
  // Pointing the new program at the first one's folder before it runs is what makes it a later run
  // over the same marks file.
  list.platform.data.MoveTo(d.platform.data.Where());
  Screen listed;
  // Each read overwrites `listed`, so it ends as the screen at the final read, after Down has
  // moved the bar.
  list.platform.on_read_key = [&](const Screen& s) { listed = s; };
  list.platform.Key(keys::kEsc).Type("l").Extended(keys::kDown);
  ASSERT_FALSE(list.Run().has_value());
  EXPECT_TRUE(
      test::TextAt(listed, 4, 4, "   2  Assorted quotes from vario  The Road goes ever on"));
  EXPECT_TRUE(test::TextAt(listed, 4, 5, "   4  Assorted quotes from vario  Oh, life is"));
  EXPECT_NE(listed.at(4, 5).attr, listed.at(4, 4).attr) << "the bar moved to the second";
  list.platform.Key(keys::kEnter);
  ProgramDriver go;
  go.platform.data.MoveTo(d.platform.data.Where());
  // A fresh program replays the same keys with Enter added, because the run above has already
  // ended with the list open.
  go.platform.Key(keys::kEsc).Type("l").Extended(keys::kDown).Key(keys::kEnter);
  ASSERT_FALSE(go.Run().has_value());
  EXPECT_EQ(go.program.viewer.CurrentEntry, 4);
  // No window left means that following a mark also closed the list.
  EXPECT_EQ(go.program.console.windows.WindowCount, 0);

  // Del unmarks in the list, * on the page unmarks too: the file and the page lose them.
  ProgramDriver unmark;
  unmark.platform.data.MoveTo(d.platform.data.Where());
  // The bar starts on the first mark, so Del removes entry 2. Esc returns to entry 1, and three
  // Downs reach entry 4, where * takes off the other mark.
  unmark.platform.Key(keys::kEsc).Type("l").Extended(keys::kDel).Key(keys::kEsc);
  unmark.platform.Extended(keys::kDown).Extended(keys::kDown).Extended(keys::kDown).Type("*");
  ASSERT_FALSE(unmark.Run().has_value());
  EXPECT_EQ(unmark.program.viewer.CurrentEntry, 4);
  EXPECT_FALSE(ShowsHeart(unmark.screen()));
  EXPECT_TRUE(Lines(MarksFile(d.platform), "mark").empty());
}

TEST(Marks, AnEmptyListSaysSo) {
  ProgramDriver d;
  d.platform.Key(keys::kEsc).Type("L");
  ASSERT_FALSE(d.Run().has_value());
  EXPECT_TRUE(
      test::TextAt(d.screen(), 4, 4, "No marked entries: * or S marks the entry on screen."));
}

TEST(Marks, BGoesBackToWhereTheLastRunQuit) {
  ProgramDriver first;
  first.platform.Key(keys::kEsc).Type("b");
  // The message is checked inside the pause, while it is still on row 25; the pause count below
  // proves that this check ran.
  first.platform.on_pause = [&](const Screen& s, int) {
    EXPECT_NE(s.RowText(25).find("No entry to go back to yet"), std::string::npos);
  };
  ASSERT_FALSE(first.Run().has_value());
  EXPECT_EQ(first.platform.pauses().size(), 1u);

  ProgramDriver quits;
  quits.platform.data.MoveTo(first.platform.data.Where());
  quits.platform.Key(keys::kEsc).Type("g");
  // Backspace goes to the number prompt ahead of the digits, and the "17" found in the file below
  // confirms what was entered.
  for (char c : std::string("\b17")) quits.platform.Key(static_cast<std::uint8_t>(c));
  quits.platform.Key(keys::kEnter).Type("q");
  // Leaving with q matters here: the place B returns to is checked in the file straight after this
  // run.
  ASSERT_EQ(quits.Run(), 0);
  EXPECT_EQ(Lines(MarksFile(quits.platform), "last").size(), 1u);
  EXPECT_TRUE(Lines(MarksFile(quits.platform), "last")[0].starts_with("17\t"));

  ProgramDriver back;
  back.platform.data.MoveTo(first.platform.data.Where());
  back.platform.Key(keys::kEsc).Type("B");
  ASSERT_FALSE(back.Run().has_value());
  EXPECT_EQ(back.program.viewer.CurrentEntry, 17);
}

TEST(Marks, TwoReadersAtOnceKeepBothMarks) {
  // The second reader read the file before the first marked; its own mark still keeps the
  // first one's, and it sees that one too.
  ProgramDriver first;
  ProgramDriver second;
  // The order of steps makes the conflict: `second` runs and reads the shared folder while it has
  // no marks, then `first` marks entry 2, and only then does `second` mark its own entry.
  second.platform.data.MoveTo(first.platform.data.Where());
  second.platform.Key(keys::kEsc);
  ASSERT_FALSE(second.Run().has_value());
  first.platform.Key(keys::kEsc).Extended(keys::kDown).Type("*");
  ASSERT_FALSE(first.Run().has_value());
  // Keys go straight to the reader of the program that already ran; a new run would read the file
  // afresh and hide the conflict. End leads to entry 5049.
  RunReaderKey(second.program, ScanKey(keys::kEnd));
  RunReaderKey(second.program, CharKey('*'));
  const std::vector<std::string> marks = Lines(MarksFile(first.platform), "mark");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_TRUE(marks[0].starts_with("2\t"));
  EXPECT_TRUE(marks[1].starts_with("5049\t"));
  EXPECT_TRUE(EntryMarked(second.program, 2));
}

TEST(Marks, ADamagedFileIsMovedAsideWithAMessage) {
  ProgramDriver d;
  // The folder must exist before the test can plant a file in it. The temporary stream closes at
  // the end of its statement, so the bytes are on disk before Run.
  std::filesystem::create_directories(d.platform.data.Where());
  std::ofstream(std::filesystem::path(d.platform.data.Where()) / "marks") << "garbage\n";
  std::string message;
  d.platform.on_read_key = [&](const Screen& s) {
    // Only the first such message is kept, so later screens cannot replace it.
    if (message.empty() && s.RowText(25).find("Press Esc") != std::string::npos) {
      message = s.RowText(25);
    }
  };
  // Two Escs are needed where other tests use one: the message takes one and the opening menu the
  // other.
  d.platform.Key(keys::kEsc).Key(keys::kEsc).Extended(keys::kDown).Type("*");
  ASSERT_FALSE(d.Run().has_value());
  EXPECT_NE(message.find("Marks file damaged; moved to marks.damaged.  Press Esc."),
            std::string::npos)
      << message;
  std::ifstream aside(std::filesystem::path(d.platform.data.Where()) / "marks.damaged");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "garbage\n");
  // Marking after the damage starts a new marks file holding just this one mark, while the old
  // bytes stay in marks.damaged.
  EXPECT_EQ(Lines(MarksFile(d.platform), "mark").size(), 1u);
}

TEST(Marks, AFileThatCannotBeWrittenKeepsTheMarksForTheSessionAndSaysSoOnce) {
  struct Case {
    const char* name;
    // A pointer to member lets each case choose which step of saving fails, the lock or the
    // replacement, with the same test body.
    int ScriptedDataFolder::*failure;
    int error;
    const char* message;
  };
  for (const Case& c : {Case{"read-only", &ScriptedDataFolder::replace_error, EROFS,
                             "Marks not saved: Read-only file system; kept for this session"},
                        Case{"full disk", &ScriptedDataFolder::replace_error, ENOSPC,
                             "Marks not saved: No space left on device; kept for this session"},
                        Case{"no lock", &ScriptedDataFolder::lock_error, EROFS,
                             "Marks not saved: Read-only file system; kept for this session"}}) {
    ProgramDriver d;
    d.platform.data.*c.failure = c.error;
    int said = 0;
    // The message waits for Esc, so it is on screen at one key read each time it appears. Were it
    // repeated after the second *, the read of q would count it again and `said` would be 2.
    d.platform.on_read_key = [&](const Screen& s) {
      if (s.RowText(25).find(c.message) != std::string::npos) ++said;
    };
    d.platform.Key(keys::kEsc).Extended(keys::kDown).Type("*").Key(keys::kEsc);
    d.platform.Extended(keys::kDown).Type("*").Type("q");
    // A failed save must not spoil quitting: q still gives exit code 0.
    EXPECT_EQ(d.Run(), 0) << c.name;
    EXPECT_EQ(said, 1) << c.name;
    EXPECT_TRUE(EntryMarked(d.program, 2)) << c.name;
    EXPECT_TRUE(EntryMarked(d.program, 3)) << c.name;
    EXPECT_EQ(d.platform.data.replaces, 0) << c.name;
  }
}

TEST(Marks, AFileThatCanBeNeitherReadNorMovedIsNeverWrittenOver) {
  ProgramDriver d;
  std::filesystem::create_directories(d.platform.data.Where());
  // The line is well formed, so the failure comes from the injected read error and not from
  // damaged contents.
  const std::string kept = "mark\t00000000000000fe\t4\tsomeone's marks\n";
  std::ofstream(std::filesystem::path(d.platform.data.Where()) / "marks") << kept;
  d.platform.data.read_error = EACCES;
  d.platform.data.move_aside_error = EACCES;
  std::string message;
  d.platform.on_read_key = [&](const Screen& s) {
    if (message.empty() && s.RowText(25).find("Press Esc") != std::string::npos) {
      message = s.RowText(25);
    }
  };
  d.platform.Key(keys::kEsc).Key(keys::kEsc).Type("*").Key(keys::kEsc).Type("q");
  EXPECT_EQ(d.Run(), 0);
  EXPECT_NE(message.find("Marks file unreadable (Permission denied); marks not saved.  Press Esc."),
            std::string::npos)
      << message;
  // The file must match byte for byte, although entry 1 was marked and the program quit normally;
  // the mark lives in memory only.
  EXPECT_EQ(MarksFile(d.platform), kept);
  EXPECT_TRUE(EntryMarked(d.program, 1));
}

TEST(Marks, ANewEditionFindsTheMarkedTextAtItsNewNumber) {
  const std::string text = "The text that moves";
  // The same text is entry 3, then entry 6, then nowhere, since 0 is no entry's number.
  const FixtureCorpus before = Book(3, text);
  const FixtureCorpus after = Book(6, text);
  const FixtureCorpus without = Book(0, text);

  ProgramDriver first(DisplayKind::kColour, {}, &before.data());
  // Two Downs reach entry 3; * stores the mark and q stores the last place, so both records have
  // to follow the text.
  first.platform.Key(keys::kEsc).Extended(keys::kDown).Extended(keys::kDown).Type("*q");
  ASSERT_EQ(first.Run(), 0);

  ProgramDriver moved(DisplayKind::kColour, {}, &after.data());
  moved.platform.data.MoveTo(first.platform.data.Where());
  Screen listed;
  // Esc and B change the screen after the list is shown, so it is captured only while its title is
  // on row 2.
  moved.platform.on_read_key = [&](const Screen& s) {
    if (s.RowText(2).find("Marked entries") != std::string::npos) listed = s;
  };
  moved.platform.Key(keys::kEsc).Type("l").Key(keys::kEsc).Type("b");
  ASSERT_FALSE(moved.Run().has_value());
  EXPECT_TRUE(test::TextAt(listed, 4, 4, "   6  ")) << listed.RowText(4);
  EXPECT_EQ(moved.program.viewer.CurrentEntry, 6) << "B found the last entry moved too";
  EXPECT_TRUE(ShowsHeart(moved.screen()));

  ProgramDriver gone(DisplayKind::kColour, {}, &without.data());
  gone.platform.data.MoveTo(first.platform.data.Where());
  gone.platform.Key(keys::kEsc).Type("l").Key(keys::kEnter);
  ASSERT_FALSE(gone.Run().has_value());
  // The collection no longer has this text, so the words shown must come from the marks file.
  EXPECT_TRUE(test::TextAt(gone.screen(), 4, 4, "   -  no longer in the collection  " + text));
  EXPECT_EQ(gone.program.console.windows.WindowCount, 1) << "Enter on it goes nowhere";
}

TEST(Copy, CGivesTheEntrysTextToTheClipboard) {
  const FixtureCorpus book =
      FixtureCorpus::Simple({{"", "  First line, indented   ", "Cafe au lait", ""}});
  ProgramDriver d(DisplayKind::kColour, {}, &book.data());
  d.platform.Key(keys::kEsc).Type("c");
  ASSERT_FALSE(d.Run().has_value());
  // Empty lines at both ends and the trailing blanks are dropped, the two-space indent stays, and
  // each line ends in a newline. The single element shows that the clipboard was set once.
  EXPECT_EQ(d.platform.clipboard,
            std::vector<std::string>{"  First line, indented\nCafe au lait\n"});
  EXPECT_EQ(d.platform.pauses().size(), 1u) << "and says so";
}

}  // namespace
}  // namespace quillory

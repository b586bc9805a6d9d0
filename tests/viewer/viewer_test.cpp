// The reader as a user drives it: start-up, paging, the page with its bars, -B, and Q.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/fixture_corpus.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory::test {
namespace {

using ::quillory::keys::kDown;
using ::quillory::keys::kEnd;
using ::quillory::keys::kEsc;
using ::quillory::keys::kHome;
using ::quillory::keys::kPgDn;
using ::quillory::keys::kPgUp;
using ::quillory::keys::kUp;

const std::string kCommandList = "Home, End, <F>ind, <R>epeat, <G>o to, <P>rint, <T>o file, <Q>uit";

std::string StatusBar(const std::string& number) {
  return "Num: " + number + std::string(4 - number.size(), ' ') + "  ↑/↓, " + kCommandList;
}

TEST(StartUp, OpensTheMenuOverEntryOneInColour) {
  ProgramDriver d;
  EXPECT_FALSE(d.Run().has_value());
  const Screen& s = d.screen();

  EXPECT_TRUE(TextAt(s, 1, 1, " Quillory 1.0 reader " + std::string(44, ' ') + "<I>nfo, <M>enu "));
  EXPECT_TRUE(AreaAttrIs(s, 1, 1, 80, 1, 0x70));
  EXPECT_TRUE(TextAt(s, 1, 25, StatusBar("1")));
  EXPECT_TRUE(AreaAttrIs(s, 1, 25, 80, 25, 0x70));

  // The window covers columns 14..66 of rows 5..21.
  std::string upper_rule;
  std::string lower_rule;
  for (int i = 0; i < 53; ++i) upper_rule += "▀", lower_rule += "─";
  EXPECT_TRUE(TextAt(s, 14, 5, upper_rule));
  EXPECT_TRUE(AreaAttrIs(s, 14, 5, 66, 5, 0x1C));
  EXPECT_TRUE(TextAt(s, 32, 6, "- Quillory (1.0) -"));
  EXPECT_TRUE(AreaAttrIs(s, 14, 6, 66, 7, 0x1F));
  EXPECT_TRUE(TextAt(s, 14, 8, lower_rule));
  EXPECT_TRUE(AreaAttrIs(s, 14, 8, 66, 8, 0x1C));
  EXPECT_TRUE(AreaAttrIs(s, 14, 9, 66, 9, 0x1F));
  EXPECT_TRUE(AreaAttrIs(s, 14, 20, 66, 21, 0x1F));

  // The bar on item 1, the other items plain, every title from column 23.
  EXPECT_TRUE(TextAt(s, 20, 10, "►  Assorted quotes from various sources "));
  EXPECT_TRUE(AttrsAt(s, 20, 10, "m" + std::string(39, 'b'), {{'m', 0x4C}, {'b', 0x4F}}));
  EXPECT_TRUE(AreaAttrIs(s, 60, 10, 66, 10, 0x1F));
  EXPECT_TRUE(TextAt(s, 20, 19, "   The thinking man's dictionary"));
  // First drawing: two blanks and the title in the item colours, no trailing blanks.
  EXPECT_TRUE(AttrsAt(s, 21, 11, std::string(15, 'n') + "w", {{'n', 0x17}, {'w', 0x1F}}));
  EXPECT_TRUE(TextAt(s, 23, 13, "Love "));
  // Outside the window the page of entry 1 is still there, and the cursor is hidden.
  EXPECT_TRUE(AreaAttrIs(s, 1, 2, 13, 22, 0x07));
  EXPECT_FALSE(s.cursor.visible());
}

TEST(StartUp, MonochromeSchemeUsesOnlyGreysAndWhite) {
  ProgramDriver d(DisplayKind::kMonochrome);
  d.Run();
  const Screen& s = d.screen();
  EXPECT_TRUE(AreaAttrIs(s, 14, 5, 66, 9, 0x0F));
  EXPECT_TRUE(AttrsAt(s, 20, 10, "m" + std::string(39, 'b'), {{'m', 0x0F}, {'b', 0x0F}}));
  EXPECT_TRUE(AttrsAt(s, 21, 11, std::string(15, 'n') + "w", {{'n', 0x07}, {'w', 0x0F}}));
  EXPECT_TRUE(AreaAttrIs(s, 1, 25, 80, 25, 0x70));
  EXPECT_EQ(d.program.viewer.HighlightAttr, 0x70);
}

// Entry 1 is five lines (an empty one before and after its three of text, the longest 66
// characters): seven columns to the left of its text, the frame on columns 2 and 78 and
// rows 8 and 16, the lines on rows 10 to 14.
TEST(StartUp, EscLeavesEntryOneFramedAndCentred) {
  ProgramDriver d;
  d.platform.Key(kEsc);
  d.Run();
  const Program& p = d.program;
  const Screen& s = d.screen();
  ASSERT_EQ(p.viewer.CurrentEntry, 1);
  EXPECT_EQ(p.viewer.HighlightAttr, 0x30);
  EXPECT_EQ(p.page.PageLeft, 7);
  EXPECT_EQ(p.page.PageTop, 10);
  std::string rule;
  for (int i = 0; i < 75; ++i) rule += "─";
  const std::string blank = " │" + std::string(75, ' ') + "│  ";
  const std::vector<std::string> rows = {
      " ┌" + rule + "┐  ",
      blank,
      blank,
      " │     The human mind treats a new idea the way the body treats a strange    │  ",
      " │     protein -- it rejects it.                                             │  ",
      " │                     -- P. Medawar                                         │  ",
      blank,
      blank,
      " └" + rule + "┘  ",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(TextAt(s, 1, 8 + static_cast<int>(i), rows[i])) << "row " << 8 + i;
  }
  EXPECT_TRUE(AreaAttrIs(s, 1, 8, 80, 16, 0x07));
  EXPECT_TRUE(TextAt(s, 1, 23, std::string(20, ' ') + "- Assorted quotes from various sources -"));
  EXPECT_TRUE(AreaAttrIs(s, 21, 23, 60, 23, 0x03));
}

struct PagingCase {
  const char* name;
  std::vector<std::uint8_t> scan_codes;  // after Esc closes the start-up menu
  int expected_entry;
};

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, MovesByOneAndNeverWraps) {
  ProgramDriver d;
  d.platform.Key(kEsc);
  for (std::uint8_t code : GetParam().scan_codes) d.platform.Extended(code);
  d.Run();
  EXPECT_EQ(d.program.viewer.CurrentEntry, GetParam().expected_entry);
  EXPECT_TRUE(TextAt(d.screen(), 1, 25, StatusBar(std::to_string(GetParam().expected_entry))));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Paging,
    ::testing::Values(PagingCase{"DownDown", {kDown, kDown}, 3},
                      PagingCase{"PgDnThenUp", {kPgDn, kPgDn, kUp}, 2},
                      PagingCase{"UpAtFirst", {kUp, kPgUp}, 1}, PagingCase{"End", {kEnd}, 5049},
                      PagingCase{"DownAtLast", {kEnd, kDown, kPgDn}, 5049},
                      PagingCase{"EndThenUp", {kEnd, kUp, kPgUp}, 5047},
                      PagingCase{"Home", {kDown, kDown, kHome}, 1},
                      // Upper-cased scan codes: 104 Up, 105 PgUp, 111 End, 112 Down,
                      // 113 PgDn, 103 Home.
                      PagingCase{"AltF8IsEnd", {111}, 5049},
                      PagingCase{"AltF9IsDown", {112, 113}, 3},
                      PagingCase{"AltF1AltF2AreUp", {kEnd, 104, 105}, 5047},
                      PagingCase{"CtrlF10IsHome", {kDown, 103}, 1},
                      PagingCase{"OtherScanCodesDoNothing", {kDown, 59, 75, 77, 82, 83}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A mark left on the page tells whether a key redrew it.
bool KeyRedrawsPage(std::vector<std::uint8_t> scan_codes, std::uint8_t probe) {
  ProgramDriver d;
  d.platform.Key(kEsc);
  for (std::uint8_t code : scan_codes) d.platform.Extended(code);
  d.platform.Extended(probe);
  const int probe_read = 1 + static_cast<int>(scan_codes.size()) + 1;  // Esc, keys, the probe
  int reads = 0;
  bool mark_survived = false;
  d.platform.on_read_key = [&](const Screen&) {
    ++reads;
    Screen& s = d.platform.screen();
    if (reads == probe_read) s.set(1, 12, Cell{'#', 0x07});
    if (reads == probe_read + 1) mark_survived = s.at(1, 12).ch == '#';
  };
  d.platform.Type("x");  // one more key read after the probe
  d.Run();
  return !mark_survived;
}

TEST(Paging, UpAtFirstAndDownAtLastDoNotRedrawButHomeAndEndDo) {
  EXPECT_FALSE(KeyRedrawsPage({}, kUp));
  EXPECT_FALSE(KeyRedrawsPage({}, kPgUp));
  EXPECT_FALSE(KeyRedrawsPage({kEnd}, kDown));
  EXPECT_FALSE(KeyRedrawsPage({kEnd}, kPgDn));
  EXPECT_TRUE(KeyRedrawsPage({}, kHome));
  EXPECT_TRUE(KeyRedrawsPage({kEnd}, kEnd));
}

TEST(StatusLines, NumberFieldAndSectionTitles) {
  struct Case {
    std::vector<std::uint8_t> keys;
    int entry;
    std::string title;
    int title_column;
  };
  const std::vector<Case> cases = {
      {{}, 1, "- Assorted quotes from various sources -", 21},
      {{kEnd}, 5049, "- The thinking man's dictionary -", 24},
  };
  for (const Case& c : cases) {
    ProgramDriver d;
    d.platform.Key(kEsc);
    for (auto k : c.keys) d.platform.Extended(k);
    d.Run();
    EXPECT_TRUE(TextAt(d.screen(), 1, 25, StatusBar(std::to_string(c.entry))));
    EXPECT_TRUE(TextAt(d.screen(), c.title_column, 23, c.title));
  }
}

TEST(Sections, TitleLineFollowsTheSeams) {
  // Menu item 2 jumps to 2931; Up goes back over the seam into section 1.
  ProgramDriver d;
  d.platform.Extended(kDown).Key(keys::kEnter).Extended(kUp);
  d.Run();
  EXPECT_EQ(d.program.viewer.CurrentEntry, 2930);
  EXPECT_TRUE(TextAt(d.screen(), 21, 23, "- Assorted quotes from various sources -"));

  ProgramDriver love;
  love.platform.Extended(kDown).Extended(kDown).Extended(kDown).Key(keys::kEnter);
  love.Run();
  EXPECT_EQ(love.program.viewer.CurrentEntry, 3311);
  // Row 23 is blank but for the title, which starts at column 37.
  EXPECT_TRUE(
      TextAt(love.screen(), 1, 23, std::string(36, ' ') + "- Love -" + std::string(36, ' ')));
}

TEST(NumberToText, PadsOnTheLeftAndNeverCuts) {
  EXPECT_EQ(NumberToText(5049, 1), "5049");
  EXPECT_EQ(NumberToText(7, 4), "   7");
  EXPECT_EQ(NumberToText(-12, 1), "-12");
  EXPECT_EQ(NumberToText(12345, 4), "12345");
  EXPECT_EQ(NumberToText(0, 0), "0");
}

bool FrameShown(std::vector<std::string> arguments) {
  ProgramDriver d(DisplayKind::kColour, std::move(arguments));
  d.platform.Key(kEsc);
  d.Run();
  const Program& p = d.program;
  return d.screen().at(p.page.PageLeft - 5, p.page.PageTop - 2).ch == 218;
}

TEST(CommandLine, OnlyMinusBAloneDropsTheFrame) {
  EXPECT_TRUE(FrameShown({}));
  EXPECT_FALSE(FrameShown({"-B"}));
  EXPECT_FALSE(FrameShown({"-b"}));
  EXPECT_TRUE(FrameShown({"-bx"}));
  EXPECT_TRUE(FrameShown({"-B", "more"}));
  EXPECT_TRUE(FrameShown({"B"}));
}

TEST(CommandLine, WithoutTheFrameTheLinesStayWhereTheyWere) {
  ProgramDriver framed;
  ProgramDriver bare(DisplayKind::kColour, {"-B"});
  for (ProgramDriver* d : {&framed, &bare}) {
    d->platform.Key(kEsc).Extended(kDown);
    d->Run();
  }
  const Screen& a = framed.screen();
  const Screen& b = bare.screen();
  const PageState& page = framed.program.page;
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool on_frame = a.at(column, row).ch != b.at(column, row).ch;
      if (on_frame) {
        // Any difference is a frame character; the text is the same in both.
        const std::uint8_t ch = a.at(column, row).ch;
        EXPECT_TRUE(ch == 218 || ch == 191 || ch == 192 || ch == 217 || ch == 196 || ch == 179)
            << "column " << column << " row " << row;
        EXPECT_EQ(b.at(column, row).ch, ' ');
      }
    }
  }
  EXPECT_EQ(framed.program.page.PageTop, bare.program.page.PageTop);
  EXPECT_EQ(page.PageLeft, bare.program.page.PageLeft);
  EXPECT_EQ(b.at(page.PageLeft - 5, page.PageTop - 2).ch, ' ');
}

// The page of entry 2 of a small collection whose entry 2 has the given text lines (the
// CR LF framing adds an empty line before and after them).
struct EntryTwoPage {
  explicit EntryTwoPage(const std::vector<std::string>& lines)
      : corpus(Collection(lines)), d(DisplayKind::kColour, {}, &corpus.data()) {
    d.platform.Key(kEsc).Extended(kDown);
    d.Run();
  }
  static FixtureCorpus Collection(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> entries(10, std::vector<std::string>{"text"});
    entries[1] = lines;
    return FixtureCorpus::Simple(entries);
  }
  FixtureCorpus corpus;
  ProgramDriver d;
};

TEST(EntryPage, AllEmptyEntryDrawsOnlyTheFrame) {
  EntryTwoPage page({"", "", ""});  // five empty lines in all
  ProgramDriver& d = page.d;
  const Program& p = d.program;
  ASSERT_EQ(p.viewer.CurrentEntry, 2);
  EXPECT_EQ(p.page.PageLeft, 40);
  const int top = p.page.PageTop - 2;
  const int bottom = p.page.PageBottom + 1;
  EXPECT_TRUE(TextAt(d.screen(), 35, top, "┌─────────┐"));
  EXPECT_TRUE(TextAt(d.screen(), 35, bottom, "└─────────┘"));
  for (int row = top + 1; row < bottom; ++row) {
    EXPECT_TRUE(TextAt(d.screen(), 35, row, "│         │"));
  }
}

TEST(EntryPage, OversizedEntryIsClippedToTheScreen) {
  // 22 lines of 80 characters: the frame would start at row -1 and column -4.
  EntryTwoPage page(std::vector<std::string>(20, std::string(80, 'w')));
  ProgramDriver& d = page.d;
  const Program& p = d.program;
  ASSERT_EQ(p.corpus.LineCount, 22);
  EXPECT_EQ(p.page.PageTop, 1);
  // The lines fill columns 1..80; the bars are drawn over whatever reached rows 1, 23, 25.
  EXPECT_TRUE(TextAt(d.screen(), 1, 2, std::string(80, 'w')));
  EXPECT_TRUE(TextAt(d.screen(), 1, 25, StatusBar("2")));
}

// A line of odd length cannot stand exactly in the middle: it starts half a column to the
// left, at column 15 for 51 characters, with the frame five columns before it and four after.
TEST(EntryPage, AnOddLongestLineStandsHalfAColumnLeftOfTheMiddle) {
  const std::string line = "An odd line of fifty-one characters, centred by 80.";
  ASSERT_EQ(line.size(), 51u);
  EntryTwoPage page({line});
  const Program& p = page.d.program;
  ASSERT_EQ(p.viewer.CurrentEntry, 2);
  EXPECT_EQ(p.page.PageLeft, 14);
  const Screen& s = page.d.screen();
  // Columns 1-8 blank, the frame at 9, five blanks, the line at 15-65, four blanks, the
  // frame at 70, ten blanks.
  EXPECT_TRUE(TextAt(s, 1, 12,
                     "        │     An odd line of fifty-one characters, centred by 80.    │"
                     "          "));
  EXPECT_TRUE(TextAt(s, 9, 9, "┌"));
  EXPECT_TRUE(TextAt(s, 70, 15, "┘"));
}

// Paging away from an entry whose frame reaches row 24, the last row of the page, clears
// that row too.
TEST(EntryPage, PagingAwayFromALongEntryClearsRow24) {
  const FixtureCorpus corpus = EntryTwoPage::Collection(std::vector<std::string>(19, "long"));
  ProgramDriver d(DisplayKind::kColour, {}, &corpus.data());
  bool reached_row_24 = false;  // entry 2's 21 lines put the frame's bottom there
  d.platform.on_read_key = [&](const Screen& screen) {
    reached_row_24 = reached_row_24 || TextAt(screen, 33, 24, "└─────────────┘");
  };
  d.platform.Key(kEsc).Extended(kDown).Extended(kDown);
  d.Run();
  ASSERT_TRUE(reached_row_24);
  ASSERT_EQ(d.program.viewer.CurrentEntry, 3);
  EXPECT_TRUE(TextAt(d.screen(), 1, 24, std::string(80, ' ')));
  EXPECT_TRUE(AreaAttrIs(d.screen(), 1, 24, 80, 24, 0x07));
}

// The screen is cleared in the attribute the console had when the program started, not in
// the one in use when Q came.
TEST(ShutDown, QuitPutsBackTheAttributeFoundAtStartUp) {
  ProgramDriver d;
  d.program.console.CurrentAttr = 0x1E;
  d.platform.Key(kEsc).Type("q");
  EXPECT_EQ(d.Run(), 0);
  EXPECT_TRUE(TextAt(d.screen(), 1, 1, std::string(80, ' ')));
  EXPECT_TRUE(AreaAttrIs(d.screen(), 1, 1, 80, 25, 0x1E));
  EXPECT_EQ(d.program.console.CurrentAttr, 0x1E);
}

TEST(ShutDown, QuitClearsTheScreenInTheSavedAttributeWithTheCursorOn) {
  for (const char* quit : {"Q", "q"}) {
    ProgramDriver d;
    d.platform.Key(kEsc).Extended(kPgDn).Type(quit).Type("this is never read");
    EXPECT_EQ(d.Run(), 0) << quit;
    Screen blank;
    blank.cursor = d.screen().cursor;
    EXPECT_TRUE(ScreensEqual(blank, d.screen()));
    EXPECT_TRUE(d.screen().cursor.visible());
    EXPECT_EQ(d.screen().cursor.column, 1);
    EXPECT_EQ(d.screen().cursor.row, 1);
    EXPECT_EQ(d.platform.pending_keys(), 18u);
  }
}

TEST(CommandLoop, PgDnDoesNotQuitAndOtherKeysAreIgnored) {
  ProgramDriver d;
  d.platform.Key(kEsc).Type("1 xyz").Key(keys::kEnter).Key(kEsc).Extended(kPgDn);
  EXPECT_FALSE(d.Run().has_value());
  EXPECT_EQ(d.program.viewer.CurrentEntry, 2);
}

}  // namespace
}  // namespace quillory::test

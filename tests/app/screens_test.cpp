// Whole screens of the running program on a small collection: every cell of the 25 rows,
// with the attributes, at the moments a user sees most.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "support/fixture_corpus.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory::test {
namespace {

using ::quillory::keys::kDown;
using ::quillory::keys::kEnter;
using ::quillory::keys::kEsc;

// Entry 2 has six lines (an empty one first and last); the others are one line each, and
// the ten sections start at entries 1..10. TotalEntries is 18 (six more in Volumes 2..7).
FixtureCorpus Collection() {
  // Only four of the six lines of entry 2 are written here; the empty first and last are not part
  // of this list, yet they take up rows 9 and 14 of the expected page.
  std::vector<std::vector<std::string>> entries = {
      {"Entry one."},
      {"A short first line,", "then a second that is somewhat longer,", "", "  -- Somebody"}};
  // This adds ten entries, which makes twelve with the two above; the six in the other volumes
  // bring the total to 18, the upper limit that the go-to prompt shows.
  for (int k = 3; k <= 12; ++k) entries.push_back({"Entry " + std::to_string(k) + "."});
  return FixtureCorpus::Simple(entries);
}

// An attribute row from runs of (count, letter).
std::string Runs(const std::vector<std::pair<int, char>>& runs) {
  // The counts of a row must add up to 80, one letter for each column. For example, 31 + 17 + 32
  // covers the row with the section title of entry 2.
  std::string row;
  for (const auto& [count, letter] : runs) row.append(static_cast<std::size_t>(count), letter);
  return row;
}

// The version is written out here and in the menu and information box rows below, so a new version
// number means changing all of them.
const std::string kTopBar =
    " Quillory 1.0 reader                                             <I>nfo, <M>enu ";
// The arrows take several bytes each but one screen cell, so the byte length of this string is
// more than the number of columns it fills.
const std::string kStatusBar2 =
    "Num: 2     ↑/↓, Home, End, <F>ind, <R>epeat, <G>o to, <P>rint, <T>o file, <Q>uit";

// Entry 2 framed and centred: 38 characters wide from column 22, six lines from row 9,
// the frame from column 16 to 64 and row 7 to 16; `row25` at the bottom.
std::vector<std::string> EntryTwoRows(const std::string& row25) {
  // The longest line, 38 characters, fills columns 22 to 59. The frame leaves five blank columns
  // before it, four after it, and one blank row above and below the six lines. Row 25 is a
  // parameter because the go-to prompt takes the place of the status bar while the rest of the
  // page stays.
  return {kTopBar,
          "",
          "",
          "",
          "",
          "",
          "               ┌───────────────────────────────────────────────┐",
          "               │                                               │",
          "               │                                               │",
          "               │     A short first line,                       │",
          "               │     then a second that is somewhat longer,    │",
          "               │                                               │",
          "               │       -- Somebody                             │",
          "               │                                               │",
          "               │                                               │",
          "               └───────────────────────────────────────────────┘",
          "",
          "",
          "",
          "",
          "",
          "",
          "                               - Men and women -",
          "",
          row25};
}

// Light grey on black everywhere but the bars (b) and the cyan title (t).
std::vector<std::string> PageAttrs() {
  // Indexes count from 0 and screen rows from 1, so index 22 is row 23. The title there, with its
  // dashes, is 17 characters long and starts in column 32.
  std::vector<std::string> attrs(25, Runs({{80, 'n'}}));
  attrs[0] = attrs[24] = Runs({{80, 'b'}});
  attrs[22] = Runs({{31, 'n'}, {17, 't'}, {32, 'n'}});
  return attrs;
}

// A program on the collection, driven by `keys` until they run out.
struct Session {
  explicit Session(const std::function<void(ScriptedPlatform&)>& keys,
                   DisplayKind kind = DisplayKind::kColour)
      : d{kind, {}, &corpus.data()} {
    // The whole script is queued before the run starts. When it is used up the run stops where it
    // stands, without the clearing of the screen that ShutDown does, and so the tests can look at
    // the last picture.
    keys(d.platform);
    d.Run();
  }
  // Members are built in the order they are declared, and `d` is given the address of this
  // collection's data. The collection must therefore stay above `d`; it is then also destroyed
  // after it.
  FixtureCorpus corpus = Collection();
  ProgramDriver d;
};

// With no keys at all the run ends while the menu waits for its first one, so this is the screen
// exactly as start-up leaves it: bar on section 1, entry 1 underneath.
TEST(WholeScreen, StartUpShowsTheMenuOverEntryOne) {
  Session run([](ScriptedPlatform&) {});
  const std::vector<std::string> rows = {
      kTopBar,
      "",
      "",
      "",
      "             ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
      "                               - Quillory (1.0) -",
      "                     Debian's fortunes; 3, 5, 7, 9 our own",
      "             ─────────────────────────────────────────────────────",
      "",
      "                   ►  Assorted quotes from various sources",
      "                      Men and women",
      "                      Some words of my own on men and women",
      "                      Love",
      "                      Some words of my own on love",
      "                      Marriage",
      "                      Some words of my own on marriage",
      "                      Assorted jewels",
      "                      Some gems of my own",
      "                      The thinking man's dictionary",
      "",
      "",
      "",
      "                    - Assorted quotes from various sources -",
      "",
      "Num: 1     ↑/↓, Home, End, <F>ind, <R>epeat, <G>o to, <P>rint, <T>o file, <Q>uit"};
  // The window (w) over columns 14..66 of rows 5..21: accent rules (a), the bar's marker
  // (m) and text (h), and each item's first drawing (i) over its two blanks and title.
  std::vector<std::string> attrs(25, Runs({{80, 'n'}}));
  attrs[0] = attrs[24] = Runs({{80, 'b'}});
  // The whole window is filled first and the lines below replace single rows of it, so this loop
  // has to stay ahead of them. The window is 53 columns wide, from 14 to 66.
  for (int row = 5; row <= 21; ++row) attrs[row - 1] = Runs({{13, 'n'}, {53, 'w'}, {14, 'n'}});
  attrs[4] = attrs[7] = Runs({{13, 'n'}, {53, 'a'}, {14, 'n'}});
  // Row 10 holds the bar: the marker in column 20, then 39 cells up to column 59. That is just
  // enough for the longest title, 37 characters after two blanks.
  attrs[9] = Runs({{13, 'n'}, {6, 'w'}, {1, 'm'}, {39, 'h'}, {7, 'w'}, {14, 'n'}});
  // Section 1 has no length here because the bar covers its row. A title that changes in the
  // section table needs its length changed here and in the monochrome test.
  const int title_lengths[] = {13, 37, 4, 28, 8, 32, 15, 19, 29};  // sections 2..10
  for (int i = 2; i <= 10; ++i) {
    const int cells = 2 + title_lengths[i - 2];
    // Section 2 lands at index 10, row 11: its 13 letters and two blanks make 15 cells, followed
    // by 31 of plain window. The 46 is the span from column 21 to the right edge of the window,
    // column 66.
    attrs[i + 8] = Runs({{13, 'n'}, {7, 'w'}, {cells, 'i'}, {46 - cells, 'w'}, {14, 'n'}});
  }
  // The title of section 1 is 36 characters, 40 with its dashes and their blanks, which leaves 20
  // columns on either side.
  attrs[22] = Runs({{20, 'n'}, {40, 't'}, {20, 'n'}});
  // The values follow from the colour scheme: 0x1C is accent 12 on window ground 1, 0x4C the same
  // accent on bar ground 4, and 0x17 normal text 7 on the window ground.
  EXPECT_TRUE(ScreenIs(run.d.screen(), rows, attrs,
                       {{'n', 0x07},
                        {'b', 0x70},
                        {'w', 0x1F},
                        {'a', 0x1C},
                        {'m', 0x4C},
                        {'h', 0x4F},
                        {'i', 0x17},
                        {'t', 0x03}}));
  // ShowFirstPage turns the cursor off, and drawing the menu must not bring it back.
  EXPECT_FALSE(run.d.screen().cursor.visible());
}

// Monochrome: the same menu in the monochrome scheme, and a frame of lines on the window's
// outer columns and bottom row, where the colour display has the window's blue ground.
TEST(WholeScreen, StartUpMenuInMonochromeHasAFrame) {
  Session run([](ScriptedPlatform&) {}, DisplayKind::kMonochrome);
  const std::vector<std::string> rows = {
      kTopBar,
      "",
      "",
      "",
      "             ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
      "             │                 - Quillory (1.0) -                │",
      "             │       Debian's fortunes; 3, 5, 7, 9 our own       │",
      "             ├───────────────────────────────────────────────────┤",
      "             │                                                   │",
      "             │     ►  Assorted quotes from various sources       │",
      "             │        Men and women                              │",
      "             │        Some words of my own on men and women      │",
      "             │        Love                                       │",
      "             │        Some words of my own on love               │",
      "             │        Marriage                                   │",
      "             │        Some words of my own on marriage           │",
      "             │        Assorted jewels                            │",
      "             │        Some gems of my own                        │",
      "             │        The thinking man's dictionary              │",
      "             │                                                   │",
      "             └───────────────────────────────────────────────────┘",
      "",
      "                    - Assorted quotes from various sources -",
      "",
      "Num: 1     ↑/↓, Home, End, <F>ind, <R>epeat, <G>o to, <P>rint, <T>o file, <Q>uit"};
  // The window, its rules, frame and bar are white on black (w), the items' first drawing
  // light grey (i), as the page (n).
  std::vector<std::string> attrs(25, Runs({{80, 'n'}}));
  attrs[0] = attrs[24] = Runs({{80, 'b'}});
  // Rules, marker and bar need no letters of their own here: accent and bright are both 15 and
  // both grounds are 0, so rows 5, 8 and 10 look like the rest of the window.
  for (int row = 5; row <= 21; ++row) attrs[row - 1] = Runs({{13, 'n'}, {53, 'w'}, {14, 'n'}});
  const int title_lengths[] = {13, 37, 4, 28, 8, 32, 15, 19, 29};  // sections 2..10
  for (int i = 2; i <= 10; ++i) {
    const int cells = 2 + title_lengths[i - 2];
    attrs[i + 8] = Runs({{13, 'n'}, {7, 'w'}, {cells, 'i'}, {46 - cells, 'w'}, {14, 'n'}});
  }
  attrs[22] = Runs({{20, 'n'}, {40, 't'}, {20, 'n'}});
  // The section title keeps 0x03 and the bars 0x70 on this display too; only the window's colours
  // differ from the test above.
  EXPECT_TRUE(ScreenIs(run.d.screen(), rows, attrs,
                       {{'n', 0x07}, {'b', 0x70}, {'w', 0x0F}, {'i', 0x07}, {'t', 0x03}}));
}

// Esc closes the menu without a jump, which leaves entry 1 on the page, and Down moves on to entry
// 2. The tests below start with the same two keys when they need this page.
TEST(WholeScreen, EntryPage) {
  Session run([](ScriptedPlatform& p) { p.Key(kEsc).Extended(kDown); });
  EXPECT_TRUE(ScreenIs(run.d.screen(), EntryTwoRows(kStatusBar2), PageAttrs(),
                       {{'n', 0x07}, {'b', 0x70}, {'t', 0x03}}));
}

// The script ends right after the letter, so the box is still open when the screen is compared;
// one more key would close it.
TEST(WholeScreen, InformationBoxOverTheEntry) {
  Session run([](ScriptedPlatform& p) { p.Key(kEsc).Extended(kDown).Type("i"); });
  const std::vector<std::string> rows = {
      kTopBar,
      "",
      "",
      "",
      "",
      "          ┌─────────────────────────────────────────────────────────┐",
      "          │                                                         │",
      "          │  Quillory 1.0 - quotations, aphorisms and definitions   │",
      "          │                                                         │",
      "          │ Debian's fortune files; sections 3, 5, 7 and 9 our own  │",
      "          │                                                         │",
      "          │                 Keys (any key closes this box):         │",
      "          │                     Down/PgDn next, Up/PgUp previous    │",
      "          │                     Home/End first/last, F1/? help      │",
      "          │                     M menu, G go to, F find, R repeat   │",
      "          │                     P print, T to file, Q quit          │",
      "          │                     */S mark, L list, B back, C copy    │",
      "          │                                                         │",
      "          └─────────────────────────────────────────────────────────┘",
      "",
      "",
      "",
      "                               - Men and women -",
      "",
      kStatusBar2};
  std::vector<std::string> attrs = PageAttrs();
  // The box spans columns 10 to 70 and rows 6 to 19, which hides the entry's frame (rows 7 to 16)
  // completely. Only the two bars and the section title of the page remain in view.
  for (int row = 6; row <= 19; ++row) attrs[row - 1] = Runs({{9, 'n'}, {61, 'w'}, {10, 'n'}});
  EXPECT_TRUE(
      ScreenIs(run.d.screen(), rows, attrs, {{'n', 0x07}, {'b', 0x70}, {'t', 0x03}, {'w', 0x1F}}));
}

TEST(WholeScreen, HelpWindowOverTheEntry) {
  // Rows 2..25 only, so that a terminal of 24 rows, which leaves out row 1, shows it whole.
  Session run([](ScriptedPlatform& p) { p.Key(kEsc).Extended(kDown).Extended(keys::kF1); });
  const std::vector<std::string> rows = {
      kTopBar,
      " ┌──────────────────── Keys - any key closes this window ─────────────────────┐ ",
      " │                                                                            │ ",
      " │ Keys in the reader:                    In the section menu:                │ ",
      " │ Down, PgDn next entry (no wrap-around) Up, Down   move the bar (it wraps)  │ ",
      " │ Up, PgUp   previous entry              Home, End  first / last section     │ ",
      " │ Home, End  first / last entry          Enter, Q   jump to that section     │ ",
      " │ M          section menu                Esc        close without a jump     │ ",
      " │ G          go to an entry by number    F1, ?      help on the keys         │ ",
      " │ F          find a text                                                     │ ",
      " │ R          repeat the last search      In the input fields:                │ ",
      " │ P          print the entry             Left, Right  move the cursor        │ ",
      " │ T          write the entry to a file   Home, End    to the start / end     │ ",
      " │ I          information box             Backspace    delete to the left     │ ",
      " │ *, S       mark or unmark the entry    Del          delete at the cursor   │ ",
      " │ L          list the marked entries     Ins          insert / overwrite     │ ",
      " │ B          back to where you stopped   Enter, Up, Down accept the text     │ ",
      " │ C          copy to the clipboard       Esc          cancel, text as before │ ",
      " │ F1, ?      help on the keys                                                │ ",
      " │ Q          quit                        At a one-key question:              │ ",
      " │ Ctrl-L     repaint the screen          G, L   Find: all, or this section   │ ",
      " │                                        Y, N   To file: append, or not      │ ",
      " │ While a search runs:                   Enter  the answer shown             │ ",
      " │ Esc  stop the search                   Esc    cancel the command           │ ",
      " └────────────────────────────────────────────────────────────────────────────┘ "};
  // The window's ground takes the full width, including the blank columns 1 and 80 outside its
  // frame, and covers the status bar in row 25 as well. Only the top bar keeps its own attribute.
  std::vector<std::string> attrs(25, Runs({{80, 'w'}}));
  attrs[0] = Runs({{80, 'b'}});
  EXPECT_TRUE(ScreenIs(run.d.screen(), rows, attrs, {{'b', 0x70}, {'w', 0x1F}}));
}

TEST(WholeScreen, GoToFieldOnTheMessageLine) {
  Session run([](ScriptedPlatform& p) { p.Key(kEsc).Extended(kDown).Type("g"); });
  // The prompt (p) and the five-cell field (f) holding "1", the cursor after it.
  std::vector<std::string> attrs = PageAttrs();
  // The prompt is 31 characters with its closing blank and fills columns 20 to 50; the field
  // follows in 51 to 55, its unused cells shown as dots. The cells on both sides turn to the plain
  // attribute, so nothing of the status bar is left.
  attrs[24] = Runs({{19, 'n'}, {31, 'p'}, {5, 'f'}, {25, 'n'}});
  EXPECT_TRUE(ScreenIs(run.d.screen(),
                       EntryTwoRows("                   Entry number to go to (1..18): 1...."),
                       attrs, {{'n', 0x07}, {'b', 0x70}, {'t', 0x03}, {'p', 0x0F}, {'f', 0x1F}}));
  EXPECT_TRUE(run.d.screen().cursor.visible());
  // The digit stands in column 51, the first cell of the field, so the cursor waits in the next
  // one.
  EXPECT_EQ(run.d.screen().cursor.column, 52);
  EXPECT_EQ(run.d.screen().cursor.row, 25);
}

// The first Enter accepts the typed text and the second takes the answer offered at the question
// about where to search. The capitals also show that case does not matter, since the entry has
// "second".
TEST(WholeScreen, FoundTextIsMarkedOnItsEntry) {
  // From entry 1, a global search for "SECOND" finds it in entry 2, line 3 (row 11), at
  // character 8: columns 29..34 take the highlight (x), the rest of the page stays.
  Session run([](ScriptedPlatform& p) { p.Key(kEsc).Type("fSECOND").Key(kEnter).Key(kEnter); });
  std::vector<std::string> attrs = PageAttrs();
  // The entry's lines start in column 22, so character 8 falls on 22 + 7 = 29; its third line is
  // row 11, index 10 here.
  attrs[10] = Runs({{28, 'n'}, {6, 'x'}, {46, 'n'}});
  EXPECT_TRUE(ScreenIs(run.d.screen(), EntryTwoRows(kStatusBar2), attrs,
                       {{'n', 0x07}, {'b', 0x70}, {'t', 0x03}, {'x', 0x30}}));
  // The search has to move the current entry as well as draw its page, since later commands start
  // from this number.
  EXPECT_EQ(run.d.program.viewer.CurrentEntry, 2);
}

}  // namespace
}  // namespace quillory::test

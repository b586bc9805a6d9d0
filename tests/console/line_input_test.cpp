/*
 * Runs the line editor against a scripted keyboard and an in-memory screen, then checks the
 * resulting text, the exit key, the field's cells and the cursor. The shared fixture queues a
 * whole key script first and then calls the field once, which consumes keys until one of them ends
 * the editing. A hook that fires when a key is read lets tests look at the screen while the field
 * is still open. The insert/overwrite mode lives in the console rather than in the field, so it
 * has to be set before a field runs and carries over to the next one.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console_startup.h"
#include "platform/keys.h"
#include "platform/scripted_platform.h"
#include "support/screen_expect.h"

namespace quillory {
namespace {

using ::quillory::test::AttrsAt;
using ::quillory::test::TextAt;

// A key as a test scripts it: a character, or an extended key's scan code.
struct K {
  std::uint8_t code;
  // Defaults to false so that K{'2'} is a plain character; the same number means something else
  // once this is set, such as 71, which is both "G" and Home's scan code.
  bool extended = false;
};
K Ext(std::uint8_t scan) {
  return {scan, true};
}
std::vector<K> Chars(std::string_view s) {
  std::vector<K> out;
  // The cast is needed because brace initialisation refuses a narrowing conversion from char to
  // std::uint8_t.
  for (char c : s) out.push_back({static_cast<std::uint8_t>(c)});
  return out;
}
// Joins two scripts, so a table entry can put typed text in front of special keys. The left side
// is taken by value and extended, which leaves the caller's own vector unchanged.
std::vector<K> operator+(std::vector<K> a, const std::vector<K>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr int kColumn = 20;
constexpr int kRow = 25;
// The field covers columns 28 to 32. The length matches the BoundedString<5> used throughout, so a
// full field and a full string are the same thing.
constexpr int kLength = 5;
constexpr std::string_view kPrompt = "Number: ";  // the field starts at column 28
// The 8 is the length of kPrompt and must change with it: 20 + 8 = 28.
constexpr int kFieldColumn = kColumn + 8;

class LineInputTest : public ::testing::Test {
 protected:
  explicit LineInputTest(DisplayKind kind = DisplayKind::kColour)
      : platform(kind), console(platform) {
    // Runs before any test body, so a test that wants another mode or attribute sets it on a
    // console that has already been started.
    StartConsole(console);
  }

  void Queue(const std::vector<K>& script) {
    for (const K& k : script) {
      if (k.extended) {
        platform.Extended(k.code);
      } else {
        platform.Key(k.code);
      }
    }
  }

  // One Go-to-sized field over `value`, driven by `script`.
  KeyCode RunField(BoundedString<5>& value, const std::vector<K>& script) {
    // All keys must be waiting before InputField is called, because it returns only when the field
    // has ended and nothing could add keys meanwhile.
    Queue(script);
    const FieldResult result = InputField(console, kColumn, kRow, kLength, kPrompt, value);
    // The edited text goes back through the parameter, so after the call a test's variable holds
    // the outcome and no longer the starting value. After Esc the two are equal.
    value = result.text.view();
    EXPECT_EQ(platform.pending_keys(), 0u) << "the field ended before the script did";
    return result.exit_key;
  }

  // Declared ahead of console because members are built in declaration order and console is
  // constructed from it.
  ScriptedPlatform platform;
  Console console;
};

struct EditCase {
  const char* name;
  const char* start;
  bool insert_mode;
  std::vector<K> keys;
  const char* result;
  // Only the code is stored: 13 for Enter, 27 for Esc, 72 for Up and 80 for Down. The last two are
  // scan codes, and the test works out the extended flag from them.
  std::uint8_t exit_key;
};

const K kEnter{keys::kEnter};

// Editing starts just after the value, and a typed character replaces the whole value only when it
// is the very first key. So "1" then '2' gives "2", but "1", Right, '2' gives "12". Backspace and
// refused keys also end that state: after five refused keys, 'a' gives "1a". In overwrite mode the
// cursor stays on a filled last cell: "1234", End, '5', '6', '7' passes through "12345" and
// "12346" to "12347". In insert mode a full field drops further characters instead.
const std::vector<EditCase> kEditCases = {
    {"FirstKeyReplacesValue", "1", true, Chars("2") + std::vector{kEnter}, "2", 13},
    {"FirstKeyReplacesInOverwrite", "123", false, Chars("9") + std::vector{kEnter}, "9", 13},
    {"RightThenTypeAppends", "1", true, {Ext(keys::kRight), K{'2'}, kEnter}, "12", 13},
    {"EndThenTypeAppends", "1", true, {Ext(keys::kEnd), K{'2'}, kEnter}, "12", 13},
    {"HomeInsertInserts", "1", true, {Ext(keys::kHome), K{'2'}, kEnter}, "21", 13},
    {"HomeOverwriteReplaces", "1", false, {Ext(keys::kHome), K{'2'}, kEnter}, "2", 13},
    {"InsertInMiddle",
     "134",
     true,
     {Ext(keys::kLeft), Ext(keys::kLeft), K{'2'}, kEnter},
     "1234",
     13},
    {"FullFieldDropsInsert",
     "12345",
     true,
     {Ext(keys::kHome), K{'9'}, K{'8'}, kEnter},
     "12345",
     13},
    {"FullFieldOverwrites",
     "12345",
     false,
     {Ext(keys::kHome), K{'9'}, K{'8'}, kEnter},
     "98345",
     13},
    {"OverwriteLastCellRepeats",
     "1234",
     false,
     {Ext(keys::kEnd), K{'5'}, K{'6'}, K{'7'}, kEnter},
     "12347",
     13},
    {"InsertOnLastCellFillsThenDrops",
     "123",
     true,
     {Ext(keys::kEnd), K{'4'}, K{'5'}, K{'6'}, kEnter},
     "12345",
     13},
    {"BackspaceAtStartDoesNothing",
     "12",
     true,
     {Ext(keys::kHome), K{keys::kBackspace}, kEnter},
     "12",
     13},
    {"BackspaceDeletesLeft",
     "123",
     true,
     {K{keys::kBackspace}, K{keys::kBackspace}, kEnter},
     "1",
     13},
    {"BackspaceInMiddle", "123", true, {Ext(keys::kLeft), K{keys::kBackspace}, kEnter}, "13", 13},
    {"DelPastEndChangesNothing", "12", true, {Ext(keys::kDel), Ext(keys::kDel), kEnter}, "12", 13},
    {"DelUnderCursor", "123", true, {Ext(keys::kHome), Ext(keys::kDel), kEnter}, "23", 13},
    {"EndOnFullFieldSitsOnLastChar",
     "12345",
     true,
     {Ext(keys::kEnd), K{keys::kBackspace}, kEnter},
     "1235",
     13},
    {"EndOnShortTextSitsAfterIt",
     "123",
     true,
     {Ext(keys::kEnd), K{keys::kBackspace}, kEnter},
     "12",
     13},
    {"RightStopsOnePastText",
     "12",
     true,
     {Ext(keys::kHome), Ext(keys::kRight), Ext(keys::kRight), Ext(keys::kRight), K{'x'}, kEnter},
     "12x",
     13},
    {"RightStopsOnLastCell",
     "12345",
     false,
     {Ext(keys::kHome), Ext(keys::kRight), Ext(keys::kRight), Ext(keys::kRight), Ext(keys::kRight),
      Ext(keys::kRight), Ext(keys::kRight), K{'x'}, kEnter},
     "1234x",
     13},
    {"TypingPastFullValueIgnored", "12345", true, {Ext(keys::kDel), K{'x'}, kEnter}, "12345", 13},
    {"EmptyStartTypesFromFirstCell", "", true, Chars("ab") + std::vector{kEnter}, "ab", 13},
    {"RefusedKeysAreNotTypedNorReplace",
     "1",
     true,
     {K{'~'}, K{keys::kTab}, K{127}, K{200}, K{255}, K{'a'}, kEnter},
     "1a",
     13},
    {"EscRestoresStart", "7", true, Chars("45") + std::vector{Ext(keys::kHome), K{keys::kEsc}}, "7",
     27},
    {"UpAcceptsEdit", "1", true, Chars("3") + std::vector{Ext(keys::kUp)}, "3", 72},
    {"DownAcceptsEdit", "1", true, {Ext(keys::kEnd), K{'0'}, Ext(keys::kDown)}, "10", 80},
    // Home's scan code is the code of "G": it must not be typed.
    {"ExtendedCodesAreNotTyped",
     "1",
     true,
     {Ext(keys::kHome), Ext(keys::kPgUp), Ext(65), Ext(keys::kEnd), kEnter},
     "1",
     13},
};

class EditCaseTest : public LineInputTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditCaseTest, GivesResultAndExitKey) {
  const EditCase& c = GetParam();
  console.line_input.InsertMode = c.insert_mode;
  BoundedString<5> value(c.start);
  const KeyCode exit_key = RunField(value, c.keys);
  EXPECT_EQ(value.view(), c.result);
  EXPECT_EQ(exit_key.code, c.exit_key);
  // 72 and 80 are also the characters 'H' and 'P', so the flag has to be checked along with the
  // code. In this table they occur as exit codes only for Up and Down.
  EXPECT_EQ(exit_key.extended, c.exit_key == 72 || c.exit_key == 80);
  // Whatever happened while editing, the row ends as prompt, value and blanks.
  const std::string shown = std::string(kPrompt) + c.result;
  EXPECT_TRUE(TextAt(platform.screen(), kColumn, kRow,
                     shown + std::string(kLength - std::string(c.result).size(), ' ')));
}

// The entry's name becomes part of the test name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, EditCaseTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The field as shown before each key: what the five cells hold and where the cursor is.
struct Step {
  K key;
  const char* cells_after;  // the field's five cells once the key is handled
  int cursor_after;         // 1-based cell of the cursor once the key is handled
};

// Checks what the user sees between keys, not only the final text. This catches an editor whose
// string is right while its cells or cursor have drifted.
class ScreenStepsTest : public LineInputTest {
 protected:
  // Runs `steps` on a field starting with `start` and checks the field cells and cursor
  // as the editor shows them before reading each next key.
  void Check(const char* start, const char* initial_cells, int initial_cursor,
             const std::vector<Step>& steps) {
    std::vector<std::string> cells;
    std::vector<int> cursors;
    // The hook runs before a key is handed over, so a snapshot shows the effect of the keys before
    // it. Snapshot 0 is the freshly opened field.
    platform.on_read_key = [&](const Screen& screen) {
      std::string row;
      for (int c = 0; c < kLength; ++c)
        row.push_back(static_cast<char>(screen.at(kFieldColumn + c, kRow).ch));
      cells.push_back(row);
      // Turns a screen column into a 1-based cell: column 28 is cell 1 and column 30 is cell 3.
      cursors.push_back(screen.cursor.column - kFieldColumn + 1);
      EXPECT_EQ(screen.cursor.row, kRow);
    };
    std::vector<K> script;
    for (const Step& s : steps) script.push_back(s.key);
    // Enter closes the field and also causes one more read, which is what captures the screen
    // after the last step.
    script.push_back(kEnter);
    BoundedString<5> value(start);
    RunField(value, script);
    // One read before each key, and one before the closing Enter.
    ASSERT_EQ(cells.size(), steps.size() + 1);
    const std::vector<std::string>& key_cells = cells;
    const std::vector<int>& key_cursors = cursors;
    EXPECT_EQ(key_cells[0], initial_cells);
    EXPECT_EQ(key_cursors[0], initial_cursor);
    // Step i is compared with snapshot i + 1, because snapshot i was taken before its key was
    // handled. The size check above keeps that index in range.
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(key_cells[i + 1], steps[i].cells_after) << "after key " << i + 1;
      EXPECT_EQ(key_cursors[i + 1], steps[i].cursor_after) << "after key " << i + 1;
    }
  }
};

// Relies on insert mode being on after start-up. Deleting must pull the rest of the text left and
// put a dot back in the freed cell: with "x42.." and the cursor on cell 3, Del gives "x4...", and
// Backspace then gives "x....", with the cursor on cell 2.
TEST_F(ScreenStepsTest, InsertModeKeepsCellsAndCursorInStep) {
  Check("1", "1....", 2,
        {
            {K{'4'}, "4....", 2},  // the first key replaces the value and its cells
            {K{'2'}, "42...", 3},
            {Ext(keys::kHome), "42...", 1},
            {K{'x'}, "x42..", 2},
            {Ext(keys::kRight), "x42..", 3},
            {Ext(keys::kDel), "x4...", 3},
            {K{keys::kBackspace}, "x....", 2},
            {Ext(keys::kEnd), "x....", 2},
            {K{'a'}, "xa...", 3},
            {K{'b'}, "xab..", 4},
            {K{'c'}, "xabc.", 5},
            {K{'d'}, "xabcd", 5},  // the last cell is filled and the cursor stays on it
            {K{'e'}, "xabcd", 5},  // full: dropped
            {Ext(keys::kLeft), "xabcd", 4},
            {Ext(keys::kEnd), "xabcd", 5},
        });
}

// Home comes first so that '9' overwrites one cell, giving "923", rather than replacing the whole
// value. Typing after the text still extends it, up to cell 5, where '6' then takes the place of
// '5'.
TEST_F(ScreenStepsTest, OverwriteModeKeepsCellsAndCursorInStep) {
  console.line_input.InsertMode = false;
  Check("123", "123..", 4,
        {
            {Ext(keys::kHome), "123..", 1},
            {K{'9'}, "923..", 2},
            {Ext(keys::kEnd), "923..", 4},
            {K{'4'}, "9234.", 5},
            {K{'5'}, "92345", 5},
            {K{'6'}, "92346", 5},
            {Ext(keys::kRight), "92346", 5},
        });
}

TEST_F(LineInputTest, FieldOpensWithPromptValueDotsAndUnderlineCursor) {
  console.CurrentAttr = 0xC2;  // blinking green on red: the prompt drops the blink
  Screen at_first_key;
  bool seen = false;
  platform.on_read_key = [&](const Screen& s) {
    // Keeps only the first snapshot, so a later read could not overwrite the picture of the
    // freshly opened field.
    if (!seen) at_first_key = s;
    seen = true;
  };
  BoundedString<5> value("1");
  RunField(value, {kEnter});

  EXPECT_TRUE(TextAt(at_first_key, kColumn, kRow, "Number: 1...."));
  // Eight prompt cells and five field cells. 0x4F keeps the red background of 0xC2, takes bright
  // white as its foreground and leaves out the blink bit 0x80; 31 is 0x1F, bright white on blue.
  EXPECT_TRUE(AttrsAt(at_first_key, kColumn, kRow, "ppppppppfffff", {{'p', 0x4F}, {'f', 31}}));
  EXPECT_EQ(at_first_key.cursor.column, kFieldColumn + 1);
  EXPECT_EQ(at_first_key.cursor.row, kRow);
  EXPECT_EQ(at_first_key.cursor.start, 6);
  EXPECT_EQ(at_first_key.cursor.end, 7);
  // The cell after the field is untouched.
  EXPECT_EQ(at_first_key.at(kFieldColumn + kLength, kRow), Cell{});

  // Afterwards: the ordinary attribute again, the rest of the field blank, and the
  // cursor still visible for the caller to hide.
  EXPECT_EQ(console.CurrentAttr, 0xC2);
  EXPECT_TRUE(TextAt(platform.screen(), kColumn, kRow, "Number: 1    "));
  // All 13 cells, prompt included, are back in the caller's attribute, so closing the field
  // repaints the prompt too.
  EXPECT_TRUE(AttrsAt(platform.screen(), kColumn, kRow, "aaaaaaaaaaaaa", {{'a', 0xC2}}));
  EXPECT_TRUE(platform.screen().cursor.visible());
  EXPECT_EQ(platform.screen().at(kFieldColumn + kLength, kRow), Cell{});
}

TEST_F(LineInputTest, EmptyValueStartsOnFirstDot) {
  Screen at_first_key;
  // No first-read guard is needed here, since the script holds a single key and so causes a single
  // read.
  platform.on_read_key = [&](const Screen& s) { at_first_key = s; };
  BoundedString<5> value;
  RunField(value, {kEnter});
  EXPECT_TRUE(TextAt(at_first_key, kFieldColumn, kRow, "....."));
  EXPECT_EQ(at_first_key.cursor.column, kFieldColumn);
  EXPECT_TRUE(value.empty());
}

// Calls EditLine directly, because InputField blanks the unused cells at the end and would hide
// whether the dots came back. The typed "8974" covers four cells, so restoring "12" must also turn
// cells 3 and 4 into dots again.
TEST_F(LineInputTest, EscPutsStartValueAndDotsBack) {
  platform.Type("8974");
  platform.Key(keys::kEsc);
  console.MoveCursor(kFieldColumn, kRow);
  console.Write(".....");  // the dots InputField draws before it calls the editor
  const FieldResult result = EditLine(console, kFieldColumn, kRow, kLength, "12");
  EXPECT_EQ(result.text.view(), "12");
  EXPECT_EQ(result.exit_key, CharKey(27));
  EXPECT_TRUE(TextAt(platform.screen(), kFieldColumn, kRow, "12..."));
}

TEST_F(LineInputTest, InsModeCarriesToLaterFields) {
  BoundedString<5> first("5");
  RunField(first, {Ext(keys::kIns), kEnter});
  EXPECT_FALSE(console.line_input.InsertMode);

  BoundedString<5> second("1");
  // Home keeps '2' from replacing the value as a first key, so the result depends on the mode
  // alone: "2" when overwriting, "21" when inserting.
  RunField(second, {Ext(keys::kHome), K{'2'}, kEnter});
  EXPECT_EQ(second.view(), "2");  // overwritten, not inserted

  BoundedString<5> third("1");
  // Ins is a toggle: this second press undoes the one made in the first field.
  RunField(third, {Ext(keys::kIns), Ext(keys::kHome), K{'2'}, kEnter});
  EXPECT_EQ(third.view(), "21");
  EXPECT_TRUE(console.line_input.InsertMode);
}

class MonoLineInputTest : public LineInputTest {
 protected:
  // The display kind must be chosen here, since the base constructor builds the platform and
  // starts the console with it.
  MonoLineInputTest() : LineInputTest(DisplayKind::kMonochrome) {}
};

TEST_F(MonoLineInputTest, FieldUsesMonochromeAttributeAndCursor) {
  EXPECT_TRUE(console.line_input.MonoDisplay);
  Screen at_first_key;
  platform.on_read_key = [&](const Screen& s) { at_first_key = s; };
  BoundedString<5> value("42");
  RunField(value, {kEnter});
  // 0x0F is bright white on black, and 112 is 0x70, black on light grey. Without colours, the
  // field stands out by reversed video.
  EXPECT_TRUE(AttrsAt(at_first_key, kColumn, kRow, "ppppppppfffff", {{'p', 0x0F}, {'f', 112}}));
  EXPECT_EQ(at_first_key.cursor.start, 12);
  EXPECT_EQ(at_first_key.cursor.end, 13);
}

TEST_F(LineInputTest, ColourDisplayIsNotMono) {
  EXPECT_FALSE(console.line_input.MonoDisplay);
}

}  // namespace
}  // namespace quillory

// The keys the program answers to, where each works and what it does. The reader's keys are
// one table of rows (commands/key_table.h) that carry their handlers too; the keys of the
// section menu, the input fields, the questions and a running search are kOtherKeys here.
// The shell's --help, the information box and the help window take their key lines from
// these rows.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace quillory {

struct CommandContext;  // the running program as the commands see it (commands/commands.h)

// What a reader key does: a command on the running program.
using KeyCommand = void (*)(CommandContext&);

// Where a key works.
enum class KeyPlace {
  kReader,       // the entry page's command loop
  kSectionMenu,  // the section menu
  kInputField,   // the text fields of Go to, Find and To file
  kQuestion,     // the one-key questions of Find and To file
  kSearch,       // while a search runs
};

inline constexpr int kInfoKeyLines = 5;
inline constexpr std::size_t kMaxRowKeys = 3;

// One key, or a few that do the same, as one row: where it works, its names and its help
// line, its word on the information box's key line (1..kInfoKeyLines; 0 for none) and, in
// the reader, the keys that run it and what they run.
struct KeyRow {
  KeyPlace place;
  std::string_view keys;    // the key or keys as the help names them, such as "Down, PgDn"
  std::string_view action;  // what they do there
  std::string_view brief;   // the information box's word for the action
  int info_line;
  // The reader's keys that run the row (upper case; an empty KeyCode ends the list), and
  // the command they run; `quits` ends the reader instead. A row with neither is handled
  // below the reader (Ctrl-L) or elsewhere (the other places' keys).
  std::array<KeyCode, kMaxRowKeys> codes{};
  KeyCommand run = nullptr;
  bool quits = false;
};

// Whether a row's texts are complete: its names and help line, and its brief word exactly
// when it is on an information box line. Tables check it as they build.
constexpr bool RowTextIsComplete(const KeyRow& row) {
  if (row.keys.empty() || row.action.empty()) return false;
  if (row.info_line < 0 || row.info_line > kInfoKeyLines) return false;
  return (row.info_line == 0) == row.brief.empty();
}
template <std::size_t N>
constexpr bool RowTextsAreComplete(const KeyRow (&rows)[N]) {
  for (const KeyRow& row : rows) {
    if (!RowTextIsComplete(row)) return false;
  }
  return true;
}
// Whether a row is complete: its texts, and a command or the quit for any reader key it has
// (and none elsewhere). A function's address is no constant under the sanitizers, so this
// part is checked by a test.
constexpr bool RowIsComplete(const KeyRow& row) {
  if (!RowTextIsComplete(row)) return false;
  const bool has_keys = row.codes[0] != KeyCode{};
  if (row.place != KeyPlace::kReader) return !has_keys && row.run == nullptr && !row.quits;
  return has_keys == (row.run != nullptr || row.quits);
}

// The keys of the places besides the reader, place by place, in the order the help lists
// them.
inline constexpr KeyRow kOtherKeys[] = {
    {KeyPlace::kSectionMenu, "Up, Down", "move the bar (it wraps)", "", 0},
    {KeyPlace::kSectionMenu, "Home, End", "first / last section", "", 0},
    {KeyPlace::kSectionMenu, "Enter, Q", "jump to that section", "", 0},
    {KeyPlace::kSectionMenu, "Esc", "close without a jump", "", 0},
    {KeyPlace::kSectionMenu, "F1, ?", "help on the keys", "", 0},
    {KeyPlace::kInputField, "Left, Right", "move the cursor", "", 0},
    {KeyPlace::kInputField, "Home, End", "to the start / end", "", 0},
    {KeyPlace::kInputField, "Backspace", "delete to the left", "", 0},
    {KeyPlace::kInputField, "Del", "delete at the cursor", "", 0},
    {KeyPlace::kInputField, "Ins", "insert / overwrite", "", 0},
    {KeyPlace::kInputField, "Enter, Up, Down", "accept the text", "", 0},
    {KeyPlace::kInputField, "Esc", "cancel, text as before", "", 0},
    {KeyPlace::kQuestion, "G, L", "Find: all, or this section", "", 0},
    {KeyPlace::kQuestion, "Y, N", "To file: append, or not", "", 0},
    {KeyPlace::kQuestion, "Enter", "the answer shown", "", 0},
    {KeyPlace::kQuestion, "Esc", "cancel the command", "", 0},
    {KeyPlace::kSearch, "Esc", "stop the search", "", 0},
};
static_assert(RowTextsAreComplete(kOtherKeys));

// The heading of a place's keys, such as "Keys in the reader".
std::string_view KeyPlaceTitle(KeyPlace place);
// The keys of `place` among `rows`, one line each: the key names padded to `key_width`
// columns (at least one space after them), then the action.
std::vector<std::string> KeyHelpLines(std::span<const KeyRow> rows, KeyPlace place, int key_width);
// The information box's key lines from the reader's rows: the keys of each line with their
// brief words, such as "M menu, G go to", the names of one row joined by "/" ("Down/PgDn").
std::array<std::string, kInfoKeyLines> InfoKeyLines(std::span<const KeyRow> reader);

// The help window's two columns of text, a line for each of its rows: every place's keys
// under its heading, the reader's (`reader`) and the search's on the left, the section
// menu's, the input fields' and the questions' on the right, a blank line between two places.
struct KeyHelpColumns {
  std::vector<std::string> left;
  std::vector<std::string> right;
};
KeyHelpColumns HelpWindowColumns(std::span<const KeyRow> reader);

}  // namespace quillory

// The keys the program answers to, where each works and what it does: one table, from which
// the shell's --help, the information box and any help window take their key lines.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// Where a key works.
enum class KeyPlace {
  kReader,       // the entry page's command loop
  kSectionMenu,  // the section menu
  kInputField,   // the text fields of Go to, Find and To file
  kQuestion,     // the one-key questions of Find and To file
  kSearch,       // while a search runs
};

struct KeyHelp {
  KeyPlace place;
  std::string_view keys;    // the key or keys as the help names them, such as "Down, PgDn"
  std::string_view action;  // what they do there
  // The information box's word for the action, and the box's key line (1..4) that shows
  // it; 0 for a key the box leaves out.
  std::string_view brief;
  int info_line;
};

// Every key, place by place, in the order the help lists them.
inline constexpr KeyHelp kKeyHelp[] = {
    {KeyPlace::kReader, "Down, PgDn", "next entry (no wrap-around)", "next", 1},
    {KeyPlace::kReader, "Up, PgUp", "previous entry", "previous", 1},
    {KeyPlace::kReader, "Home", "first entry", "first", 2},
    {KeyPlace::kReader, "End", "last entry", "last", 2},
    {KeyPlace::kReader, "M", "section menu", "menu", 3},
    {KeyPlace::kReader, "G", "go to an entry by number", "go to", 3},
    {KeyPlace::kReader, "F", "find a text", "find", 3},
    {KeyPlace::kReader, "R", "repeat the last search", "repeat", 3},
    {KeyPlace::kReader, "P", "print the entry", "print", 4},
    {KeyPlace::kReader, "T", "write the entry to a file", "to file", 4},
    {KeyPlace::kReader, "I", "information box", "", 0},
    {KeyPlace::kReader, "F1", "help on the keys", "help", 2},
    {KeyPlace::kReader, "?", "help on the keys", "", 0},
    {KeyPlace::kReader, "Q", "quit", "quit", 4},
    {KeyPlace::kReader, "Ctrl-L", "repaint the screen", "", 0},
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

inline constexpr int kInfoKeyLines = 4;

// The heading of a place's keys, such as "Keys in the reader".
std::string_view KeyPlaceTitle(KeyPlace place);
// A place's keys, one line each: the key names padded to `key_width` columns (at least one
// space after them), then the action.
std::vector<std::string> KeyHelpLines(KeyPlace place, int key_width);
// The information box's key lines: the keys of each line with their brief words, such as
// "M menu, G go to", the names of one key joined by "/" ("Down/PgDn").
std::array<std::string, kInfoKeyLines> InfoKeyLines();

// The help window's two columns of text, a line for each of its rows: every place's keys
// under its heading, the reader's and the search's on the left, the section menu's, the
// input fields' and the questions' on the right, a blank line between two places.
struct KeyHelpColumns {
  std::vector<std::string> left;
  std::vector<std::string> right;
};
KeyHelpColumns HelpWindowColumns();

}  // namespace quillory

// The reader's key table. A new key is its command (a file of its own in this folder,
// declared in commands.h) and one row here; the help texts follow from the row.
#include "commands/key_table.h"

#include "commands/commands.h"
#include "platform/keys.h"

namespace quillory {
namespace {

constexpr KeyCode Scan(std::uint8_t scan) {
  return ScanKey(scan);
}
constexpr KeyCode Char(char c) {
  return CharKey(static_cast<std::uint8_t>(c));
}

// One row a line, not packed by clang-format.
// clang-format off
constexpr KeyRow kReaderKeys[] = {
    {KeyPlace::kReader, "Down, PgDn", "next entry (no wrap-around)", "next", 1,
     {Scan(keys::kDown), Scan(keys::kPgDn)},
     [](CommandContext& p) { if (p.viewer.CurrentEntry < p.corpus.TotalEntries) GoToEntry(p, p.viewer.CurrentEntry + 1); }},
    {KeyPlace::kReader, "Up, PgUp", "previous entry", "previous", 1,
     {Scan(keys::kUp), Scan(keys::kPgUp)},
     [](CommandContext& p) { if (p.viewer.CurrentEntry > 1) GoToEntry(p, p.viewer.CurrentEntry - 1); }},
    // Both reload and redraw even on the first or last entry.
    {KeyPlace::kReader, "Home, End", "first / last entry", "first/last", 2,
     {Scan(keys::kHome), Scan(keys::kEnd)},
     [](CommandContext& p) { GoToEntry(p, p.viewer.CommandKey == keys::kHome ? 1 : p.corpus.TotalEntries); }},
    {KeyPlace::kReader, "M", "section menu", "menu", 3, {Char('M')},
     [](CommandContext& p) { SectionMenu(p); }},
    {KeyPlace::kReader, "G", "go to an entry by number", "go to", 3, {Char('G')}, GotoCommand},
    {KeyPlace::kReader, "F", "find a text", "find", 3, {Char('F')}, NewSearchCommand},
    {KeyPlace::kReader, "R", "repeat the last search", "repeat", 3, {Char('R')}, RepeatCommand},
    {KeyPlace::kReader, "P", "print the entry", "print", 4, {Char('P')}, PrintEntry},
    {KeyPlace::kReader, "T", "write the entry to a file", "to file", 4, {Char('T')}, SendToFile},
    {KeyPlace::kReader, "I", "information box", "", 0, {Char('I')}, ShowInfoBox},
    {KeyPlace::kReader, "*, S", "mark or unmark the entry", "mark", 5, {Char('*'), Char('S')}, ToggleMark},
    {KeyPlace::kReader, "L", "list the marked entries", "list", 5, {Char('L')}, ShowMarksList},
    {KeyPlace::kReader, "B", "back to where you stopped", "back", 5, {Char('B')}, GoBackCommand},
    {KeyPlace::kReader, "C", "copy to the clipboard", "copy", 5, {Char('C')}, CopyEntry},
    {KeyPlace::kReader, "F1, ?", "help on the keys", "help", 2, {Scan(keys::kF1), Char('?')},
     [](CommandContext& p) { ShowKeyHelp(p); }},
    {KeyPlace::kReader, "Q", "quit", "quit", 4, {Char('Q')}, nullptr, true},
    // The platform repaints the terminal itself; the key never reaches the reader.
    {KeyPlace::kReader, "Ctrl-L", "repaint the screen", "", 0},
};
// clang-format on

// A row without its help line or its brief word does not build.
static_assert(RowTextsAreComplete(kReaderKeys));

}  // namespace

std::span<const KeyRow> ReaderKeys() {
  return kReaderKeys;
}

}  // namespace quillory

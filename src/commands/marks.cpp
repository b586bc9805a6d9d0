// The reader's marks: * and S mark or unmark the entry on screen, L lists the marked
// entries, B goes back to where the reader stopped; the marks file is read at start and
// every change merged into it at once.
#include <algorithm>
#include <string>

#include "commands/commands.h"
#include "platform/keys.h"
#include "text/cp437.h"
#include "text/text.h"

namespace quillory {

namespace {

constexpr int kBriefMessageMs = 1000;

// The list window: rows 2..25, the marks on rows 4..23 between columns 4 and 77.
constexpr int kListTop = 2;
constexpr int kListBottom = 25;
constexpr int kFirstListRow = 4;
constexpr int kListRows = 20;
constexpr int kListColumn = 4;
constexpr int kListWidth = 74;
constexpr std::string_view kListTitle =
    " Marked entries - Enter goes there, Del or * unmarks, Esc closes ";
constexpr std::string_view kEmptyList = "No marked entries: * or S marks the entry on screen.";

KeyIndex& Index(CommandContext& program) {
  if (!program.marks.index) program.marks.index.emplace(program.corpus_data);
  return *program.marks.index;
}

// Where each mark's text, and the last entry's, are in this collection.
void FindMarkedEntries(CommandContext& program) {
  MarksState& m = program.marks;
  m.entries.clear();
  for (const Mark& mark : m.marks.marked) {
    m.entries.push_back(Index(program).Find(mark.key, mark.entry).value_or(0));
  }
  m.back.reset();
  if (m.marks.last) m.back = Index(program).Find(m.marks.last->key, m.marks.last->entry);
}

// The mark of the entry on screen, its text decoded afresh (a search may have left
// another entry's lines behind).
Mark MarkOfCurrentEntry(CommandContext& program) {
  LoadEntry(program.corpus, program.viewer.CurrentEntry);
  return MarkOfEntry(program.corpus, program.viewer.CurrentEntry);
}

// A line of the list: the entry's number and section, and the first words of its text.
std::string ListLine(const CommandContext& program, std::size_t i) {
  const MarksState& m = program.marks;
  const std::uint16_t entry = m.entries[i];
  std::string line;
  if (entry == 0) {
    line = "   -  no longer in the collection  ";
  } else {
    line = NumberToText(entry, 4) + "  ";
    std::string section =
        program.corpus.SectionTitles[SectionOfEntry(program.corpus, entry)].str().substr(0, 26);
    line += section + FillString(' ', 28 - static_cast<int>(section.size()));
  }
  line += Utf8ToCp437(m.marks.marked[i].words, '?');
  line.resize(kListWidth, ' ');
  return line;
}

void DrawList(CommandContext& program, std::size_t selected, std::size_t top) {
  Console& console = program.console;
  const ViewerState& v = program.viewer;
  const std::uint8_t attr = MakeAttr(v.SchemeBright, v.SchemeBack);
  const std::uint8_t bar = MakeAttr(v.SchemeBack == 0 ? 0 : v.SchemeBack, 7);
  const std::size_t count = program.marks.entries.size();
  for (int row = 0; row < kListRows; ++row) {
    const std::size_t i = top + static_cast<std::size_t>(row);
    std::string text(kListWidth, ' ');
    if (count == 0 && row == 0) text.replace(0, kEmptyList.size(), kEmptyList);
    if (i < count) text = ListLine(program, i);
    console.PutText(kListColumn, kFirstListRow + row, i < count && i == selected ? bar : attr,
                    text);
  }
}

}  // namespace

void ShowBriefMessage(CommandContext& program, std::string_view message) {
  ClearMessageLine(program);
  program.console.WriteCentred(1, 80, kMessageRow, 15, 0, message.substr(0, 80));
  // Keys typed meanwhile stay waiting.
  program.platform.Pause(kBriefMessageMs);
  ShowStatusLines(program);
}

void LoadReaderMarks(CommandContext& program) {
  MarksFileResult read = LoadMarks(program.platform.data_folder());
  program.marks.marks = std::move(read.marks);
  program.marks.start_message = std::move(read.message);
  FindMarkedEntries(program);
}

void ShowMarksStartMessage(CommandContext& program) {
  if (program.marks.start_message.empty()) return;
  ShowMessageWaitEsc(program, program.marks.start_message);
  program.marks.start_message.clear();
}

bool EntryMarked(const CommandContext& program, std::uint16_t entry) {
  const std::vector<std::uint16_t>& entries = program.marks.entries;
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

void ChangeMarks(CommandContext& program, const MarksChange& change) {
  MarksState& m = program.marks;
  m.unsaved.push_back(change);
  MarksFileResult saved = SaveChanges(program.platform.data_folder(), m.unsaved);
  if (saved.saved) {
    // What the file holds now, another reader's marks included.
    m.marks = std::move(saved.marks);
    m.unsaved.clear();
  } else {
    ApplyChange(m.marks, change);
  }
  FindMarkedEntries(program);
  if (!saved.saved && !m.said_cannot_save) {
    m.said_cannot_save = true;
    ShowMessageWaitEsc(program, saved.message + "; kept for this session");
  }
}

void ToggleMark(CommandContext& program) {
  const Mark mark = MarkOfCurrentEntry(program);
  const bool marked =
      std::any_of(program.marks.marks.marked.begin(), program.marks.marks.marked.end(),
                  [&](const Mark& m) { return m.key == mark.key; });
  ChangeMarks(program, {marked ? MarksChange::Kind::kUnmark : MarksChange::Kind::kMark, mark});
  // Unmarked, the heart goes with a fresh page; marked, the status lines draw it.
  if (marked) {
    ShowEntryPage(program);
  } else {
    ShowStatusLines(program);
  }
  ShowBriefMessage(program, marked ? "Unmarked" : "Marked: L lists the marked entries");
}

void ShowMarksList(CommandContext& program) {
  Console& console = program.console;
  const ViewerState& v = program.viewer;
  console.OpenWindow(1, kListTop, 80, kListBottom, v.SchemeBright, v.SchemeBack, FrameStyle1);
  console.WriteCentred(1, 80, kListTop, v.SchemeBright, v.SchemeBack, kListTitle);
  std::size_t selected = 0;
  std::size_t top = 0;
  bool unmarked = false;
  std::optional<std::uint16_t> go_to;
  for (;;) {
    const std::size_t count = program.marks.entries.size();
    if (count > 0) selected = std::min(selected, count - 1);
    if (selected < top) top = selected;
    if (selected >= top + kListRows) top = selected - kListRows + 1;
    DrawList(program, selected, top);
    const KeyCode key = console.ReadKeyCode();
    const std::size_t last = count == 0 ? 0 : count - 1;
    if (key.IsChar(keys::kEsc)) break;
    if (key.IsScan(keys::kUp) && selected > 0) --selected;
    if (key.IsScan(keys::kDown) && selected < last) ++selected;
    if (key.IsScan(keys::kPgUp)) selected = selected > kListRows ? selected - kListRows : 0;
    if (key.IsScan(keys::kPgDn)) selected = std::min(last, selected + kListRows);
    if (key.IsScan(keys::kHome)) selected = 0;
    if (key.IsScan(keys::kEnd)) selected = last;
    if (count == 0) continue;
    if (key.IsChar(keys::kEnter) && program.marks.entries[selected] != 0) {
      go_to = program.marks.entries[selected];
      break;
    }
    if (key.IsScan(keys::kDel) || key.IsChar('*')) {
      ChangeMarks(program, {MarksChange::Kind::kUnmark, program.marks.marks.marked[selected]});
      unmarked = true;
    }
  }
  console.CloseWindow();
  console.CurrentAttr = MakeAttr(7, 0);
  if (go_to) {
    GoToEntry(program, *go_to);
  } else if (unmarked) {
    LoadEntry(program.corpus, program.viewer.CurrentEntry);
    ShowEntryPage(program);
  }
}

void GoBackCommand(CommandContext& program) {
  if (program.marks.back) {
    GoToEntry(program, *program.marks.back);
  } else if (program.marks.marks.last) {
    ShowBriefMessage(program, "The entry you stopped at is no longer in the collection");
  } else {
    ShowBriefMessage(program, "No entry to go back to yet: B returns to where you last quit");
  }
}

void SaveLastEntry(CommandContext& program) {
  const Mark mark = MarkOfCurrentEntry(program);
  // Said at start or at a mark already; at quit nobody would see it.
  program.marks.said_cannot_save = true;
  MarksState& m = program.marks;
  m.unsaved.push_back({MarksChange::Kind::kLast, mark});
  SaveChanges(program.platform.data_folder(), m.unsaved);
}

}  // namespace quillory

// The text search (F, and R with RepeatMode set): asks for the text and the range, walks the
// entries of the range line by line, and shows and marks the first match.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "console/console.h"
#include "console/text.h"
#include "corpus/corpus.h"
#include "platform/keys.h"
#include "viewer/viewer.h"

namespace quillory {

namespace {

constexpr int kSearchingColumn = 32;
constexpr int kCounterColumn = 43;
constexpr std::uint8_t kPlainAttr = MakeAttr(7, 0);
constexpr int kFailurePauseMs = 1500;

// The range question: returns with PromptExitKey 27 on Esc, SearchGlobal set otherwise.
void AskSearchRange(CommandContext& program) {
  SearchState& search = program.search;
  const std::string question =
      std::string("<G>lobal or <L>ocal search? ") + (search.SearchGlobal ? "G" : "L");
  const std::uint8_t key = AskOneKey(program, question, "GL");
  if (key == keys::kEsc) program.message.PromptExitKey = keys::kEsc;
  if (key == 'G') search.SearchGlobal = true;
  if (key == 'L') search.SearchGlobal = false;
  ClearMessageLine(program);
}

// Recolours the matched characters in place, keeping the characters the page shows.
void MarkMatch(CommandContext& program, std::uint8_t match_position) {
  Console& console = program.console;
  const int row = program.page.PageTop + program.search.SearchLineCursor - 1;
  const int length = static_cast<int>(program.search.SearchText.size());
  for (int i = 1; i <= length; ++i) {
    const int column = program.page.PageLeft + match_position + i - 1;
    const char shown = static_cast<char>(console.ReadScreenChar(column, row));
    console.PutText(column, row, program.viewer.HighlightAttr, std::string_view(&shown, 1));
  }
}

}  // namespace

void ShowSearchFailure(CommandContext& program) {
  const SearchState& search = program.search;
  std::string_view message;
  if (search.RepeatMode) {
    message = search.SearchGlobal ? "- Repeat (global) search unsuccessful -"
                                  : "- Repeat (local) search unsuccessful -";
  } else {
    message =
        search.SearchGlobal ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
  }
  program.console.WriteCentred(1, 80, kMessageRow, 14, 0, message);
}

void FindCommand(CommandContext& program) {
  Console& console = program.console;
  CorpusState& corpus = program.corpus;
  SearchState& search = program.search;
  ViewerState& viewer = program.viewer;

  program.message.PromptExitKey = 0;

  if (!search.RepeatMode) {
    search.SearchText = PromptInput(program, "Text to find: ", search.SearchText);
    if (program.message.PromptExitKey == keys::kEsc) {
      ShowStatusLines(program);
      return;
    }
    AskSearchRange(program);
    if (program.message.PromptExitKey == keys::kEsc) {
      // The text stays, so a later R searches for it.
      LoadEntry(corpus, viewer.CurrentEntry);
      ShowStatusLines(program);
      return;
    }
  }

  // The text does not change during the search, so its SkipTable is built once here.
  const SubstringSearch pattern(UpperCase(search.SearchText));

  ClearMessageLine(program);
  console.PutText(kSearchingColumn, kMessageRow, kPlainAttr, "Searching (    )");

  // Each entry is decoded here already upper-cased, so no line is copied or upper-cased a
  // second time, and with its lines joined by a character the pattern lacks, so that one
  // pass finds the first line that holds the pattern and the leftmost place in it, just as
  // testing the lines one by one would. EntryLines keeps CurrentEntry until a match is shown.
  JoinedEntry upper;
  const char separator = pattern.Separator();
  bool found = false;
  bool first_pass = true;
  std::uint8_t match_position = 0;

  if (search.RepeatMode) {
    search.SearchCursor = viewer.CurrentEntry;
  } else if (search.SearchGlobal) {
    search.SearchCursor = 0;
  } else {
    search.SearchCursor =
        static_cast<std::uint16_t>(SectionFirstEntry(corpus, viewer.CurrentEntry) - 1);
  }
  const std::uint16_t last_entry =
      search.SearchGlobal ? corpus.TotalEntries : SectionLastEntry(corpus, viewer.CurrentEntry);

  for (;;) {
    if (found || search.SearchCursor > last_entry) break;
    if (first_pass && search.RepeatMode) {
      // A repeat resumes in the current entry after the line of the last match.
      first_pass = false;
    } else {
      search.SearchLineCursor = 0;
      ++search.SearchCursor;
      if (search.SearchCursor % 10 == 0) {
        if (program.platform.KeyWaiting()) {
          const std::uint8_t key = console.ReadKeyCode();
          if (key == keys::kEsc && !console.ExtendedKey) {
            LoadEntry(corpus, viewer.CurrentEntry);
            ShowStatusLines(program);
            return;
          }
        }
        console.PutText(kCounterColumn, kMessageRow, kPlainAttr,
                        NumberToText(search.SearchCursor, 4));
      }
      // Checked for every entry, so the search never decodes one past the end of its range
      // (entry TotalEntries + 1, or the first entry of the next section).
      if (search.SearchCursor > last_entry) break;
    }

    LoadEntryUpperCase(corpus, search.SearchCursor, separator, upper);
    if (search.SearchLineCursor < upper.LineCount) {
      const std::size_t from = upper.starts[search.SearchLineCursor + 1];
      const std::size_t at = pattern.FindIn(
          std::string_view(upper.chars.data() + from, upper.starts[upper.LineCount + 1] - from));
      if (at == std::string_view::npos) {
        search.SearchLineCursor = upper.LineCount;
      } else {
        int line = search.SearchLineCursor + 1;
        while (upper.starts[line + 1] <= from + at) ++line;
        search.SearchLineCursor = static_cast<std::uint16_t>(line);
        match_position = static_cast<std::uint8_t>(from + at - upper.starts[line] + 1);
        found = true;
      }
    }
  }

  if (found) {
    viewer.CurrentEntry = search.SearchCursor;
    LoadEntry(corpus, viewer.CurrentEntry);
    ShowEntryPage(program);
    MarkMatch(program, match_position);
  } else {
    LoadEntry(corpus, viewer.CurrentEntry);
    ClearMessageLine(program);
    ShowSearchFailure(program);
    program.platform.Pause(kFailurePauseMs);
  }
  ShowStatusLines(program);
}

}  // namespace quillory

// The text search (F, and R repeating it): asks for the text and the range, searches the
// entries of the range line by line, and shows and marks the first match.

#include "corpus/search.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "commands/commands.h"
#include "console/console.h"
#include "corpus/corpus.h"
#include "platform/keys.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace quillory {

namespace {

constexpr int kSearchingColumn = 32;
constexpr int kCounterColumn = 43;
constexpr std::uint8_t kPlainAttr = MakeAttr(7, 0);
constexpr int kFailurePauseMs = 1500;

// The range question: false on Esc; otherwise SearchGlobal holds the answer.
bool AskSearchRange(CommandContext& program) {
  SearchState& search = program.search;
  const std::string question =
      std::string("<G>lobal or <L>ocal search? ") + (search.SearchGlobal ? "G" : "L");
  const std::uint8_t key = AskOneKey(program, question, "GL");
  if (key == 'G') search.SearchGlobal = true;
  if (key == 'L') search.SearchGlobal = false;
  ClearMessageLine(program);
  return key != keys::kEsc;
}

// A new search's questions: the text, then the range. False when either was left with Esc;
// the page and the status bar are then as before.
bool AskSearch(CommandContext& program) {
  SearchState& search = program.search;
  const FieldResult field = PromptInput(program, "Text to find: ", search.SearchText);
  search.SearchText = field.text.view();
  if (field.Cancelled()) {
    ShowStatusLines(program);
    return false;
  }
  if (!AskSearchRange(program)) {
    // The text stays, so a later R searches for it.
    LoadEntry(program.corpus, program.viewer.CurrentEntry);
    ShowStatusLines(program);
    return false;
  }
  return true;
}

// Where the search begins and its last entry: a new one at the first entry of the range, a
// repeat in the current entry after the line of the last match; the range is the whole
// collection, or the section of the current entry.
std::pair<SearchFrom, std::uint16_t> SearchRange(const CommandContext& program, bool repeat) {
  const CorpusState& corpus = program.corpus;
  const SearchState& search = program.search;
  const std::uint16_t current = program.viewer.CurrentEntry;
  const std::uint16_t first = search.SearchGlobal ? 1 : SectionFirstEntry(corpus, current);
  const std::uint16_t last =
      search.SearchGlobal ? corpus.TotalEntries : SectionLastEntry(corpus, current);
  if (repeat) return {SearchFrom::Resume(current, search.SearchLineCursor), last};
  return {SearchFrom::Start(first), last};
}

// At every tenth entry: a plain Esc waiting stops the search (any other key is dropped),
// and the counter shows the entry number.
bool PollSearch(CommandContext& program, std::uint16_t entry) {
  Console& console = program.console;
  if (program.platform.KeyWaiting() && console.ReadKeyCode().IsChar(keys::kEsc)) return false;
  console.PutText(kCounterColumn, kMessageRow, kPlainAttr, NumberToText(entry, 4));
  return true;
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

// The outcome on screen: the found entry with its match marked, or the entry as before and
// the failure message for a while; the status bar last.
void ShowSearchResult(CommandContext& program, bool repeat, const SearchResult& result) {
  CorpusState& corpus = program.corpus;
  ViewerState& viewer = program.viewer;
  if (result.outcome == SearchOutcome::kFound) {
    viewer.CurrentEntry = result.entry;
    LoadEntry(corpus, viewer.CurrentEntry);
    ShowEntryPage(program);
    MarkMatch(program, result.position);
  } else {
    LoadEntry(corpus, viewer.CurrentEntry);
    if (result.outcome == SearchOutcome::kNotFound) {
      ClearMessageLine(program);
      ShowSearchFailure(program, repeat);
      program.platform.Pause(kFailurePauseMs);
    }
  }
  ShowStatusLines(program);
}

}  // namespace

void ShowSearchFailure(CommandContext& program, bool repeat) {
  const bool global = program.search.SearchGlobal;
  std::string_view message;
  if (repeat) {
    message = global ? "- Repeat (global) search unsuccessful -"
                     : "- Repeat (local) search unsuccessful -";
  } else {
    message = global ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
  }
  program.console.WriteCentred(1, 80, kMessageRow, 14, 0, message);
}

void NewSearchCommand(CommandContext& program) {
  FindCommand(program, false);
}

void FindCommand(CommandContext& program, bool repeat) {
  SearchState& search = program.search;
  if (!repeat && !AskSearch(program)) return;

  // The text does not change during the search, so its SkipTable is built once here.
  const SubstringSearch pattern(UpperCase(search.SearchText));
  ClearMessageLine(program);
  program.console.PutText(kSearchingColumn, kMessageRow, kPlainAttr, "Searching (    )");

  // EntryLines keeps CurrentEntry until a match is shown.
  const auto [from, last] = SearchRange(program, repeat);
  const SearchResult result =
      SearchCollection(program.corpus, pattern, from, last,
                       [&program](std::uint16_t entry) { return PollSearch(program, entry); });
  search.SearchCursor = result.entry;
  search.SearchLineCursor = result.line;
  ShowSearchResult(program, repeat, result);
}

}  // namespace quillory

// The viewer: the program's start-up and shut-down steps, the command loop, the entry page
// with its three bars, and the section menu. It works on its own state and on the platform,
// the console and the collection it is given; the letter keys it does not handle itself go
// to whatever the layer above hands the command loop.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "console/console.h"
#include "corpus/corpus.h"
#include "help/key_help.h"
#include "platform/platform.h"
#include "text/text.h"

namespace quillory {

struct ViewerState {
  std::uint16_t CurrentEntry = 1;
  std::uint8_t CommandKey = 0;
  bool NoFrame = false;
  std::uint8_t SavedAttr = 0x07;
  // Colour scheme, chosen by StartViewer from the display kind.
  std::uint8_t SchemeBright = 15;
  std::uint8_t SchemeBarBack = 4;
  std::uint8_t SchemeNormal = 7;
  std::uint8_t SchemeBack = 1;
  std::uint8_t SchemeAccent = 12;
  std::uint8_t HighlightAttr = 0x30;
};

struct PageState {
  int PageLeft = 0;
  int PageTop = 0;
  int PageBottom = 0;
};

struct MenuState {
  std::uint8_t MenuSelection = 1;
  TitleString MenuTitle;
  TitleString CreditLine;
};

// The running program as the viewer sees it: the viewer's own state, and the platform, the
// console and the collection that the program object above owns.
struct ViewerContext {
  // A context over the given parts, with the viewer's state at its initial values.
  ViewerContext(Platform& platform, Console& console, CorpusState& corpus,
                const CorpusData& corpus_data)
      : platform(platform), console(console), corpus(corpus), corpus_data(corpus_data) {}
  ViewerContext(const ViewerContext&) = delete;
  ViewerContext& operator=(const ViewerContext&) = delete;

  Platform& platform;
  Console& console;
  CorpusState& corpus;
  const CorpusData& corpus_data;  // the collection start-up attaches to `corpus`
  ViewerState viewer;
  PageState page;
  MenuState menu;
  // The reader's key rows, for the help window; the layer above holds the table.
  std::span<const KeyRow> reader_keys;
  // Whether an entry is marked, for the heart beside its title; none: no marks.
  std::function<bool(std::uint16_t entry)> entry_marked;
};

// The mark shown beside the title of a marked entry: code 3, a heart.
inline constexpr std::string_view kMarkGlyph = "\x03";

// Runs a key the command loop read; false when it ends the loop.
using KeyDispatch = std::function<bool(KeyCode key)>;

// StartUp's first part: reads "-B", attaches the collection, chooses the colour scheme,
// sets the titles of the menu and the sections, and saves the console attribute.
void StartViewer(ViewerContext& program);
// StartUp's last part: the plain attribute and the highlight, a cleared screen without a
// cursor, entry 1 on its page, and the section menu over it.
void ShowFirstPage(ViewerContext& program);
// Reads keys and hands each to `dispatch` until one ends the loop.
void CommandLoop(ViewerContext& program, const KeyDispatch& dispatch);
// Shows the cursor, puts back the attribute found at start and clears the screen.
void ShutDown(ViewerContext& program);

// Makes `entry` the current entry, loads it and shows its page.
void GoToEntry(ViewerContext& program, std::uint16_t entry);
// Rows 2..24: the entry in EntryLines centred (and framed unless NoFrame); then the bars.
void ShowEntryPage(ViewerContext& program);
// Row 1 top bar, row 23 section title (and a heart after it for a marked entry), row 25
// status bar.
void ShowStatusLines(ViewerContext& program);
// Decimal digits of `value` (with "-" when negative), padded on the left with spaces to
// at least `width` characters; never cut.
std::string NumberToText(std::int32_t value, int width);

// The section menu over the entry page; Enter or Q jumps to the chosen section.
void SectionMenu(ViewerContext& program);

// F1 and ?: the help window with every key over rows 2..25 until any key, which does
// nothing else; the screen comes back as it was.
void ShowKeyHelp(ViewerContext& program);

}  // namespace quillory

// The program's spine: start-up, the command loop and shut-down.
#include "platform/keys.h"
#include "quillory_version.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace quillory {
namespace {

constexpr std::string_view kMenuTitle = "- Quillory (" QUILLORY_VERSION ") -";
constexpr std::string_view kCreditLine = "Debian's fortunes; 3, 5, 7, 9 our own";
// The credit is 37 characters long now, so three more fit before this check stops the build.
static_assert(kCreditLine.size() <= 40);

// The colour scheme and the highlight for found text, by display kind.
void ChooseScheme(ViewerState& v, bool colour) {
  // A ground goes in the high half of an attribute and the text colour in the low half: on colour,
  // bright text on the window ground is 0x1F. Without colour both grounds are 0 and the accent
  // equals the bright white, so rules and marker come out as 0x0F.
  v.SchemeBright = 15;
  v.SchemeBarBack = colour ? 4 : 0;
  v.SchemeNormal = 7;
  v.SchemeBack = colour ? 1 : 0;
  v.SchemeAccent = colour ? 12 : 15;
}

}  // namespace

void GoToEntry(ViewerContext& program, std::uint16_t entry) {
  program.viewer.CurrentEntry = entry;
  LoadEntry(program.corpus, entry);
  ShowEntryPage(program);
}

void StartViewer(ViewerContext& program) {
  ViewerState& v = program.viewer;
  CorpusState& corpus = program.corpus;
  Console& console = program.console;
  Platform& platform = program.platform;

  v.NoFrame = false;
  if (platform.ArgumentCount() == 1) {
    // A sole argument counts only if it is exactly "-B" in either case; cutting it to five
    // characters still leaves a longer word unequal.
    v.NoFrame = UpperCase(platform.Argument(1).substr(0, 5)) == "-B";
  }
  program.menu.MenuSelection = 1;
  // TotalEntries comes with the section table; nothing before its place in start-up reads it.
  AttachCorpus(corpus, program.corpus_data);
  ChooseScheme(v, console.IsColourAdapter());
  program.menu.MenuTitle = kMenuTitle;
  program.menu.CreditLine = kCreditLine;
  for (int s = 1; s <= kSectionCount; ++s) corpus.SectionTitles[s] = kSectionTitleTexts[s - 1];
  // This has to be read before ShowFirstPage sets the attribute to light grey on black, because
  // ShutDown puts this value back.
  v.SavedAttr = console.CurrentAttr;
}

void ShowFirstPage(ViewerContext& program) {
  ViewerState& v = program.viewer;
  Console& console = program.console;

  console.CurrentAttr = MakeAttr(7, 0);
  v.HighlightAttr = console.IsColourAdapter() ? MakeAttr(0, 3) : MakeAttr(0, 7);
  console.ClearArea(1, 1, 80, 25, 7, 0, ' ');
  console.CursorOff();
  v.CurrentEntry = 1;
  ShowStatusLines(program);
  LoadEntry(program.corpus, v.CurrentEntry);
  ShowEntryPage(program);
  // The menu comes last because its window lies over the page just drawn.
  SectionMenu(program);
}

void CommandLoop(ViewerContext& program, const KeyDispatch& dispatch) {
  for (;;) {
    // A false result consumes the key that caused it and returns to the caller, which still has to
    // run ShutDown. `dispatch` must hold a function, as calling an empty one throws.
    if (!dispatch(program.console.ReadKeyCode())) return;
  }
}

void ShutDown(ViewerContext& program) {
  Console& console = program.console;
  console.CursorOn();
  console.CurrentAttr = program.viewer.SavedAttr;
  console.ClearScreen();
}

}  // namespace quillory

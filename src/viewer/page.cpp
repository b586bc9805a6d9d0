// The entry page and the three bars around it.
#include <algorithm>
#include <string>

#include "quillory_version.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace quillory {
namespace {

// The left end of the top bar: 21 characters, so that the bar is exactly 80 wide.
constexpr std::string_view kNoticeText = " Quillory " QUILLORY_VERSION " reader ";
constexpr int kTopBarGap = 44;
constexpr std::string_view kTopBarKeys = "<I>nfo, <M>enu ";
static_assert(kNoticeText.size() == 21);
static_assert(kNoticeText.size() + kTopBarGap + kTopBarKeys.size() == 80,
              "the top bar fills row 1 exactly");

constexpr std::string_view kNumberLabel = "Num: ";
constexpr int kNumberField = 4;
constexpr std::string_view kArrowsGap = "  ";
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;
constexpr std::string_view kArrowsEnd = ", ";
constexpr std::string_view kCommandList =
    "Home, End, <F>ind, <R>epeat, <G>o to, <P>rint, <T>o file, <Q>uit";
// The arrows are three characters: up, "/", down.
static_assert(kNumberLabel.size() + kNumberField + kArrowsGap.size() + 3 + kArrowsEnd.size() +
                      kCommandList.size() ==
                  80,
              "the status bar fills row 25 exactly for numbers of up to four digits");

}  // namespace

std::string NumberToText(std::int32_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  }
  return digits;
}

void ShowStatusLines(ViewerContext& program) {
  Console& console = program.console;
  const std::uint16_t entry = program.viewer.CurrentEntry;

  std::string top(kNoticeText);
  top += FillString(' ', kTopBarGap);
  top += kTopBarKeys;
  console.PutText(1, 1, MakeAttr(0, 7), top);

  // The number stands left-aligned in four columns; a longer one pushes the rest right and
  // WriteCentred cuts the bar at 80 characters.
  const std::string number = NumberToText(entry, 1);
  std::string status(kNumberLabel);
  status += number;
  status += FillString(' ', kNumberField - static_cast<int>(number.size()));
  status += kArrowsGap;
  status += kArrowUp;
  status += '/';
  status += kArrowDown;
  status += kArrowsEnd;
  status += kCommandList;
  console.WriteCentred(1, 80, 25, 0, 7, status);

  const int section = SectionOfEntry(program.corpus, entry);
  const std::string title = "- " + program.corpus.SectionTitles[section].str() + " -";
  console.WriteCentred(1, 80, 23, 3, 0, title);
  // A marked entry shows a heart one cell after its title; an unmarked one writes nothing
  // there, for a frame's bottom edge may run along row 23.
  if (program.entry_marked && program.entry_marked(entry)) {
    const int after_title =
        1 + (80 - static_cast<int>(title.size())) / 2 + static_cast<int>(title.size()) + 1;
    console.PutText(after_title, 23, MakeAttr(program.viewer.SchemeAccent, 0), kMarkGlyph);
  }
}

void ShowEntryPage(ViewerContext& program) {
  Console& console = program.console;
  const CorpusState& corpus = program.corpus;
  PageState& page = program.page;

  console.ClearArea(1, 2, 80, 24, 7, 0, ' ');

  int longest = 0;
  for (int i = 1; i <= corpus.LineCount; ++i) {
    longest = std::max(longest, static_cast<int>(corpus.EntryLines[i].size()));
  }
  page.PageLeft = (80 - longest) / 2;
  page.PageTop = (25 - corpus.LineCount) / 2;
  page.PageBottom = corpus.LineCount + page.PageTop;

  // Five blank columns left of the text and four right of it; the console clips whatever
  // of an oversized entry's frame falls off the screen.
  if (!program.viewer.NoFrame) {
    console.DrawFrame(page.PageLeft - 5, page.PageTop - 2, page.PageLeft + longest + 5,
                      page.PageBottom + 1, 7, 0, FrameStyle1);
  }
  for (int i = 1; i <= corpus.LineCount; ++i) {
    console.PutText(page.PageLeft + 1, page.PageTop + i - 1, console.CurrentAttr,
                    corpus.EntryLines[i].view());
  }
  ShowStatusLines(program);
}

}  // namespace quillory

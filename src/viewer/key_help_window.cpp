// The help window: every key of the reader, the section menu, the input fields and the
// questions, from their key rows, over the whole screen but row 1 (which a terminal of
// 24 rows leaves out).
#include <cstdint>
#include <string>
#include <string_view>

#include "help/key_help.h"
#include "viewer/viewer.h"

namespace quillory {

namespace {

constexpr int kWindowLeft = 1;
constexpr int kWindowTop = 2;
constexpr int kWindowRight = 80;
constexpr int kWindowBottom = 25;
// The frame runs down columns 2 and 79; a blank column inside it on either side, and one
// between the columns.
constexpr int kLeftColumn = 4;
constexpr int kRightColumn = 43;
constexpr int kFirstRow = 4;
constexpr std::string_view kTitle = " Keys - any key closes this window ";

}  // namespace

void ShowKeyHelp(ViewerContext& program) {
  Console& console = program.console;
  const ViewerState& v = program.viewer;

  console.OpenWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, v.SchemeBright,
                     v.SchemeBack, FrameStyle1);
  // Its own colours, never put in CurrentAttr: the page drawn after it would take them.
  const std::uint8_t attr = MakeAttr(v.SchemeBright, v.SchemeBack);
  // The title breaks the top of the frame.
  console.WriteCentred(kWindowLeft, kWindowRight, kWindowTop, v.SchemeBright, v.SchemeBack, kTitle);
  const KeyHelpColumns columns = HelpWindowColumns(program.reader_keys);
  for (std::size_t i = 0; i < columns.left.size(); ++i) {
    console.PutText(kLeftColumn, kFirstRow + static_cast<int>(i), attr, columns.left[i]);
  }
  for (std::size_t i = 0; i < columns.right.size(); ++i) {
    console.PutText(kRightColumn, kFirstRow + static_cast<int>(i), attr, columns.right[i]);
  }

  // Any key closes the window and does nothing else.
  console.ReadKeyCode();
  console.CloseWindow();
}

}  // namespace quillory

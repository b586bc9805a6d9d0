#include <array>
#include <string_view>

#include "commands/commands.h"
#include "commands/key_table.h"
#include "console/console.h"
#include "help/key_help.h"
#include "quillory_version.h"

namespace quillory {

namespace {

// The centred lines keep inside the frame up to 57 characters, the heading at column 29
// up to 40 and the key lines (from the reader's key table) at column 33 up to 36.
constexpr std::string_view kInfoTitle =
    "Quillory " QUILLORY_VERSION " - quotations, aphorisms and definitions";
constexpr std::string_view kInfoSource = "Debian's fortune files; sections 3, 5, 7 and 9 our own";
constexpr std::string_view kInfoKeysHeading = "Keys (any key closes this box):";
constexpr std::array<int, kInfoKeyLines> kInfoKeyRows = {13, 14, 15, 16, 17};

constexpr int kBoxLeft = 10;
constexpr int kBoxTop = 6;
constexpr int kBoxRight = 70;
constexpr int kBoxBottom = 19;

}  // namespace

void ShowInfoBox(CommandContext& program) {
  Console& console = program.console;
  const ViewerState& viewer = program.viewer;

  console.OpenWindow(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, viewer.SchemeBright,
                     viewer.SchemeBack, FrameStyle1);
  console.CurrentAttr = MakeAttr(viewer.SchemeBright, viewer.SchemeBack);

  console.WriteCentred(kBoxLeft, kBoxRight, 8, viewer.SchemeBright, viewer.SchemeBack, kInfoTitle);
  console.WriteCentred(kBoxLeft, kBoxRight, 10, viewer.SchemeBright, viewer.SchemeBack,
                       kInfoSource);
  console.PutText(29, 12, console.CurrentAttr, kInfoKeysHeading);
  const std::array<std::string, kInfoKeyLines> key_lines = InfoKeyLines(ReaderKeys());
  for (std::size_t i = 0; i < key_lines.size(); ++i) {
    console.PutText(33, kInfoKeyRows[i], console.CurrentAttr, key_lines[i]);
  }

  // Any key closes the box and does nothing else.
  console.ReadKeyCode();
  console.CloseWindow();
  console.CurrentAttr = MakeAttr(7, 0);
}

}  // namespace quillory

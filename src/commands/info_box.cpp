#include <array>
#include <string_view>

#include "commands/commands.h"
#include "console/console.h"
#include "quillory_version.h"

namespace quillory {

namespace {

// The centred lines keep inside the frame up to 57 characters, the heading at column 29
// up to 40 and the key lines at column 33 up to 36.
constexpr std::string_view kInfoTitle =
    "Quillory " QUILLORY_VERSION " - quotations, aphorisms and definitions";
constexpr std::string_view kInfoSource = "from fortune cookie files in Debian's fortunes packages";
constexpr std::string_view kInfoKeysHeading = "Keys (any key closes this box):";
constexpr std::array<std::string_view, 4> kInfoKeys = {
    "Up/PgUp, Down/PgDn  previous, next",
    "Home, End           first, last",
    "M menu, G go to, F find, R repeat",
    "P print, T to file, Q quit",
};
constexpr std::array<int, 4> kInfoKeyRows = {13, 14, 15, 17};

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
  for (std::size_t i = 0; i < kInfoKeys.size(); ++i) {
    console.PutText(33, kInfoKeyRows[i], console.CurrentAttr, kInfoKeys[i]);
  }

  // Any key closes the box and does nothing else.
  console.ReadKeyCode();
  console.CloseWindow();
  console.CurrentAttr = MakeAttr(7, 0);
}

}  // namespace quillory

// Draws a known screen through the terminal platform, then logs the codes of the keys it reads
// from row 11 on until q (exit 0). w polls for a key, p pauses half a second, and A aborts, to
// show the terminal is given back after a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal_platform.h"

namespace {

using quillory::Cell;
using quillory::Screen;

void Put(Screen& screen, int column, int row, std::string_view text, std::uint8_t attr) {
  for (unsigned char ch : text) screen.set(column++, row, Cell{ch, attr});
}

void DrawDemo(Screen& screen, bool colour) {
  Put(screen, 1, 1, " TOP ROW ", 0x70);
  // A single-line frame, columns 10..40, rows 3..7.
  screen.set(10, 3, Cell{218, 0x0F});
  screen.set(40, 3, Cell{191, 0x0F});
  screen.set(10, 7, Cell{192, 0x0F});
  screen.set(40, 7, Cell{217, 0x0F});
  for (int column = 11; column < 40; ++column) {
    screen.set(column, 3, Cell{196, 0x0F});
    screen.set(column, 7, Cell{196, 0x0F});
  }
  for (int row = 4; row < 7; ++row) {
    screen.set(10, row, Cell{179, 0x0F});
    screen.set(40, row, Cell{179, 0x0F});
  }
  Put(screen, 12, 5, "Yellow on blue", 0x1E);
  Put(screen, 5, 9, "\x10\x18\x19\xDF", 0x0C);
  Put(screen, 12, 9, colour ? "colour" : "monochrome", 0x07);
  Put(screen, 1, 11, "keys:", 0x07);
  Put(screen, 1, 25, "BOTTOM ROW", 0x07);
  screen.set(80, 25, Cell{'#', 0x07});
  screen.cursor = quillory::Cursor{20, 12, 6, 7};
}

}  // namespace

int main(int argc, char** argv) {
  quillory::TerminalPlatform platform(argc, argv);
  Screen& screen = platform.screen();
  DrawDemo(screen, platform.display_kind() == quillory::DisplayKind::kColour);
  std::string log = "keys:";
  for (;;) {
    const quillory::KeyCode key = platform.ReadKey();
    if (key.IsChar('q')) return 0;
    if (key.IsChar('A')) std::abort();
    if (key.IsChar('w')) {
      // Only the renders of the polls themselves can show this.
      Put(screen, 1, 14, "polling ", 0x07);
      while (!platform.KeyWaiting()) {
      }
      Put(screen, 1, 14, "key came", 0x07);
      continue;
    }
    if (key.IsChar('p')) {
      Put(screen, 1, 15, "pausing", 0x07);
      platform.Pause(500);
      Put(screen, 1, 15, "paused ", 0x07);
      continue;
    }
    // An extended key as ^ and its scan code.
    log += (key.extended ? " ^" : " ") + std::to_string(key.code);
    for (std::size_t i = 0; i < log.size(); ++i) {  // runs on into row 12
      screen.set_linear(10 * Screen::kColumns + static_cast<int>(i),
                        Cell{static_cast<std::uint8_t>(log[i]), 0x07});
    }
  }
}

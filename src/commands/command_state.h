// The state that the commands keep for the whole run: the message line's exit key and the
// Go to text, the search, and the output file name.
#pragma once

#include <cstdint>

#include "console/text.h"

namespace quillory {

struct MessageLineState {
  std::uint8_t PromptExitKey = 0;  // 13, 27, 72 or 80 after a field; 27 means cancelled
  BoundedString<5> GotoText{"1"};
};

struct SearchState {
  LineString SearchText;
  bool SearchGlobal = true;
  bool RepeatMode = false;
  std::uint16_t SearchCursor = 1;
  std::uint16_t SearchLineCursor = 0;
};

struct OutputState {
  LineString OutputFileName;
};

}  // namespace quillory

// The state that the commands keep for the whole run: the Go to text, the search, and the
// output file name.
#pragma once

#include <cstdint>

#include "text/text.h"

namespace quillory {

struct MessageLineState {
  BoundedString<5> GotoText{"1"};
};

struct SearchState {
  LineString SearchText;
  bool SearchGlobal = true;
  std::uint16_t SearchCursor = 1;
  std::uint16_t SearchLineCursor = 0;
};

struct OutputState {
  LineString OutputFileName;
};

}  // namespace quillory

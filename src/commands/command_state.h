// The state that the commands keep for the whole run: the Go to text, the search, and the
// output file name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "marks/marks.h"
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

// The reader's marks: what the marks file held at the last read or save, with the changes
// the file could not take yet, and where each mark's text is in this collection.
struct MarksState {
  Marks marks;
  std::vector<MarksChange> unsaved;    // made this session, not yet in the file
  std::vector<std::uint16_t> entries;  // marks.marked's entries here; 0: not in it
  std::optional<std::uint16_t> back;   // the last entry of the session before, here
  std::optional<KeyIndex> index;       // built when first needed
  std::string start_message;           // a trouble with the file, to show at start
  bool said_cannot_save = false;
};

}  // namespace quillory

// The single-line input field: a prompt, a field of dots, and an editor with insert and
// overwrite modes. Everything it shows goes through the console's cursor and plain writes.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "platform/keys.h"
#include "text/text.h"

namespace quillory {

// Probes the display once before start-up (MonoDisplay).
void InitLineInput(Console& console);

// What a field gives back: the text as the user left it and the key that ended editing.
struct FieldResult {
  ShortString text;
  KeyCode exit_key;  // Enter or Esc, or the extended Up or Down
  // Left with Esc: the text is the starting value again.
  bool Cancelled() const { return exit_key.IsChar(keys::kEsc); }
};

// Shows `prompt` at (column, row) and a field of `length` dots after it, and lets the user
// edit `value` there (at most `length` characters). Enter, Up and Down accept the edited
// text; Esc gives back `value`. The prompt and the result are then shown once more in the
// ordinary attribute with the rest of the field blank.
FieldResult InputField(Console& console, int column, int row, int length, std::string_view prompt,
                       std::string_view value);

// Writes `text` at (column, row) through the console in CurrentAttr.
void ConsolePutText(Console& console, int column, int row, std::string_view text);
// The editing cursor: the visible underline of the display.
void SetEditCursor(Console& console);

// The editor behind InputField, over the dots InputField drew at field_column.
FieldResult EditLine(Console& console, int field_column, int row, int length,
                     std::string_view start_value);

}  // namespace quillory

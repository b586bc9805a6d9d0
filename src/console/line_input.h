// The single-line input field: a prompt, a field of dots, and an editor with insert and
// overwrite modes. Everything it shows goes through the console's cursor and plain writes.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/text.h"

namespace quillory {

// Probes the display once before start-up (MonoDisplay).
void InitLineInput(Console& console);

// Shows `prompt` at (column, row) and a field of `length` dots after it, and lets the user
// edit `value` there. On return `exit_key` holds 13 or 27 (ExtendedKey clear) or 72 or 80
// (ExtendedKey set); after Esc `value` is the starting value again. The prompt and the
// value are then shown once more in the ordinary attribute with the rest of the field blank.
template <std::size_t Max>
void InputField(Console& console, int column, int row, int length, std::string_view prompt,
                BoundedString<Max>& value, std::uint8_t& exit_key);

// Writes `text` at (column, row) through the console in CurrentAttr.
void ConsolePutText(Console& console, int column, int row, std::string_view text);
// The editing cursor: the visible underline of the display.
void SetEditCursor(Console& console);

// The editor behind InputField, on a value of at most 255 characters.
ShortString EditLine(Console& console, int field_column, int row, int length,
                     std::string_view start_value, std::uint8_t& exit_key);

// InputField on a 255-character working string; the template cuts the result to Max.
void InputFieldText(Console& console, int column, int row, int length, std::string_view prompt,
                    ShortString& value, std::uint8_t& exit_key);

template <std::size_t Max>
void InputField(Console& console, int column, int row, int length, std::string_view prompt,
                BoundedString<Max>& value, std::uint8_t& exit_key) {
  ShortString working(value.view());
  InputFieldText(console, column, row, length, prompt, working, exit_key);
  value = working.view();
}

}  // namespace quillory

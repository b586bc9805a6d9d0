#include "console/line_input.h"

#include <string>

#include "platform/keys.h"

namespace quillory {

namespace {

constexpr std::uint8_t kMonoFieldAttr = 112;   // black on light grey
constexpr std::uint8_t kColourFieldAttr = 31;  // bright white on blue
constexpr std::uint8_t kFirstFieldChar = 32;   // blank
constexpr std::uint8_t kLastFieldChar = 125;   // "}"

bool IsFieldChar(std::uint8_t key) {
  return key >= kFirstFieldChar && key <= kLastFieldChar;
}

// One editing run. The editor keeps the console cursor in step with EditPos itself, and
// reads its column back rather than recomputing it, so every move is relative to where the
// last write left the cursor.
struct EditRun {
  Console& console;
  int field_column;
  int row;
  int length;
  ShortString text;
  int edit_pos = 1;  // 1-based index of the character under the cursor

  void CursorTo(int column) { console.MoveCursor(column, row); }
  void CursorBy(int delta) { CursorTo(console.CursorColumn() + delta); }

  void InsertCharAtCursor(std::uint8_t key) {
    if (static_cast<int>(text.size()) >= length) return;  // a full field drops the key
    const int column = console.CursorColumn();
    text.insert(static_cast<std::size_t>(edit_pos - 1), static_cast<char>(key));
    ConsolePutText(console, field_column, row, text);
    if (edit_pos == length) {
      CursorTo(column);
    } else {
      ++edit_pos;
      CursorTo(column + 1);
    }
  }

  void DeleteCharAtCursor() {
    const int column = console.CursorColumn();
    text.erase(static_cast<std::size_t>(edit_pos - 1));
    // The trailing dot shows again the cell that the deletion freed at the end.
    std::string shown(text.view());
    shown.push_back('.');
    ConsolePutText(console, field_column, row, shown);
    CursorTo(column);
  }

  void OverwriteCharAtCursor(std::uint8_t key) {
    text.erase(static_cast<std::size_t>(edit_pos - 1));
    text.insert(static_cast<std::size_t>(edit_pos - 1), static_cast<char>(key));
    const char ch = static_cast<char>(key);
    console.Write(std::string_view(&ch, 1));
    // On the last cell the cursor stays put, so further keys keep replacing that cell.
    if (edit_pos == length) {
      CursorBy(-1);
    } else {
      ++edit_pos;
    }
  }

  void ExtendedAction(std::uint8_t scan) {
    const int text_length = static_cast<int>(text.size());
    switch (scan) {
      case keys::kDel:
        DeleteCharAtCursor();
        break;
      case keys::kIns:
        console.line_input.InsertMode = !console.line_input.InsertMode;
        break;
      case keys::kLeft:
        if (edit_pos != 1) {
          CursorBy(-1);
          --edit_pos;
        }
        break;
      case keys::kRight:
        if (edit_pos < length && edit_pos < text_length + 1) {
          CursorBy(1);
          ++edit_pos;
        }
        break;
      case keys::kHome:
        CursorTo(field_column);
        edit_pos = 1;
        break;
      case keys::kEnd:
        if (text_length < length) {
          CursorTo(field_column + text_length);
          edit_pos = text_length + 1;
        } else {
          CursorTo(field_column + text_length - 1);
          edit_pos = text_length;
        }
        break;
      default:
        break;
    }
  }
};

}  // namespace

void InitLineInput(Console& console) {
  // This platform has no snow to guard against, so only the display kind matters here.
  console.line_input.MonoDisplay = !console.IsColourAdapter();
}

void ConsolePutText(Console& console, int column, int row, std::string_view text) {
  console.MoveCursor(column, row);
  console.Write(text);
}

void SetEditCursor(Console& console) {
  if (console.line_input.MonoDisplay) {
    console.SetCursorShape(12, 13);
  } else {
    console.SetCursorShape(6, 7);
  }
}

FieldResult EditLine(Console& console, int field_column, int row, int length,
                     std::string_view start_value) {
  const ShortString start(start_value);
  EditRun run{console, field_column, row, length, start};
  bool first_key = true;

  console.MoveCursor(field_column, row);
  ConsolePutText(console, field_column, row, run.text);
  SetEditCursor(console);
  run.edit_pos = static_cast<int>(run.text.size()) + 1;

  for (;;) {
    const KeyCode read = console.ReadKeyCode();
    const std::uint8_t key = read.code;
    const bool printable = !read.extended && IsFieldChar(key);

    // Typing straight away replaces the offered value; any other first key edits it.
    if (first_key && printable) {
      run.text.clear();
      run.edit_pos = 1;
      run.CursorTo(field_column);
      console.Write(FillString('.', length));
      run.CursorTo(field_column);
    }
    first_key = false;

    if (printable && run.edit_pos <= length) {
      if (console.line_input.InsertMode) {
        run.InsertCharAtCursor(key);
      } else {
        run.OverwriteCharAtCursor(key);
      }
    }

    if (read.extended) {
      run.ExtendedAction(key);
      if (key == keys::kUp || key == keys::kDown) return {run.text, read};
    } else if (key == keys::kBackspace) {
      if (run.edit_pos > 1) {
        --run.edit_pos;
        run.DeleteCharAtCursor();
        run.CursorBy(-1);
      }
    } else if (key == keys::kEsc) {
      run.text = start.view();
      ConsolePutText(console, field_column, row, run.text);
      console.Write(FillString('.', length - static_cast<int>(run.text.size())));
      return {run.text, read};
    } else if (key == keys::kEnter) {
      return {run.text, read};
    }
  }
}

FieldResult InputField(Console& console, int column, int row, int length, std::string_view prompt,
                       std::string_view value) {
  console.MoveCursor(column, row);
  const std::uint8_t saved_attr = console.CurrentAttr;
  // The prompt in white on the current background, blink cleared.
  console.SetTextColour(15);
  console.Write(prompt);
  console.CurrentAttr = console.line_input.MonoDisplay ? kMonoFieldAttr : kColourFieldAttr;
  console.Write(FillString('.', length));

  const int field_column = column + static_cast<int>(prompt.size());
  const FieldResult result = EditLine(console, field_column, row, length, value);

  console.CurrentAttr = saved_attr;
  std::string shown(prompt);
  shown.append(result.text.view());
  ConsolePutText(console, column, row, shown);
  // Blank the rest of the field in the ordinary attribute.
  console.Write(FillString(' ', length - static_cast<int>(result.text.size())));
  return result;
}

}  // namespace quillory

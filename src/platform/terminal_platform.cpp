#include "platform/terminal_platform.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/cups_printer.h"
#include "platform/keys.h"
#include "platform/posix_files.h"
#include "platform/signals.h"
#include "platform/terminal_mapping.h"

namespace quillory {

namespace {

using Clock = std::chrono::steady_clock;

// Renders at key-waiting polls are at most this often, so a loop that polls stays fast.
constexpr auto kPollRenderInterval = std::chrono::milliseconds(50);
// Blocking reads wake this often to notice a stop signal even if the read was restarted.
constexpr int kReadSliceMs = 100;
constexpr int kEscDelayMs = 25;
constexpr auto kQuickFailure = std::chrono::milliseconds(10);
constexpr int kQuickFailuresOfGoneTerminal = 50;

attr_t CursesAttrs(const CellLook& look) {
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.reverse) attrs |= A_REVERSE;
  return attrs;
}

}  // namespace

struct TerminalPlatform::Impl {
  std::string name;  // the program's file name, for messages on standard error
  std::vector<std::string> arguments;
  PosixFiles files;
  Screen screen;
  SCREEN* terminal = nullptr;
  DisplayKind kind = DisplayKind::kMonochrome;
  bool unicode = false;

  // How each code and each attribute byte is drawn, worked out once at start.
  std::array<wchar_t, 256> glyph{};
  std::array<chtype, 256> plain_glyph{};
  std::array<attr_t, 256> look_attrs{};
  std::array<short, 256> look_pair{};

  // What the terminal shows now, so a render only hands curses the rows that changed.
  Screen shown;
  bool shown_valid = false;
  int lines = -1;
  int columns = -1;
  GridPlacement placement;
  int cursor_visibility = -1;
  Clock::time_point last_render{};

  // Key codes read from the terminal and not yet taken by the program.
  std::deque<std::uint8_t> pending;

  void Start();
  void Render();
  void DrawRow(int row);
  void SetCursorVisibility(int visibility);
  // Reads what the terminal has within `timeout_ms` into `pending`: one key, or an escape
  // sequence curses does not know, which gives nothing. Returns ERR when nothing came.
  int Fetch(int timeout_ms);
  // Queues the codes of one key from curses, or redraws after a resize.
  void Accept(int value, bool function_key);
  void CheckStopSignal();
  void Finish();
};

void TerminalPlatform::Impl::Start() {
  InstallStopHandlers();

  terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "%s: cannot use the terminal type \"%s\"\n", name.c_str(),
                 term ? term : "");
    std::exit(1);
  }
  // Stay in cbreak: ncurses' own Ctrl-Z handling (give back, stop, repaint) needs it.
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscDelayMs);

  for (const FallbackKey& fallback : FallbackKeys()) {
    if (key_defined(fallback.sequence.c_str()) == 0) {
      define_key(fallback.sequence.c_str(), fallback.key);
    }
  }

  kind = ChooseDisplayKind(has_colors() ? tigetnum("colors") : 0, std::getenv("NO_COLOR"));
  int palette = 8;
  if (kind == DisplayKind::kColour && start_color() == OK) {
    palette = PaletteSize(COLORS, COLOR_PAIRS);
    for (int fg = 0; fg < palette; ++fg) {
      for (int bg = 0; bg < 8; ++bg) init_pair(static_cast<short>(PairNumber(fg, bg)), fg, bg);
    }
  } else {
    kind = DisplayKind::kMonochrome;
  }
  for (int attr = 0; attr < 256; ++attr) {
    const CellLook look = LookOfAttr(static_cast<std::uint8_t>(attr), kind, palette);
    look_attrs[attr] = CursesAttrs(look);
    look_pair[attr] = static_cast<short>(look.pair);
  }

  const char* codeset = nl_langinfo(CODESET);
  unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    char ascii = Cp437ToAscii(byte);
    if (ascii < 32 || ascii > 126) ascii = '?';
    const char letter = AcsLetter(byte);
    plain_glyph[code] = letter != 0 ? NCURSES_ACS(letter) : static_cast<chtype>(ascii);
    // A glyph the locale can't show in one cell would shift the rest of the row.
    const auto wide = static_cast<wchar_t>(Cp437ToUnicode(byte));
    glyph[code] = code == 0 ? L' ' : (wcwidth(wide) == 1 ? wide : static_cast<wchar_t>(ascii));
  }

  InstallCrashHandlers();

  SetCursorVisibility(0);
}

void TerminalPlatform::Impl::SetCursorVisibility(int visibility) {
  if (visibility == cursor_visibility) return;
  curs_set(visibility);
  cursor_visibility = visibility;
}

void TerminalPlatform::Impl::DrawRow(int row) {
  const int y = placement.top + row - placement.first_row;
  // The n-string calls store the cells without moving the cursor, so the bottom-right cell
  // of the terminal neither wraps nor scrolls.
  if (unicode) {
    std::array<cchar_t, Screen::kColumns> cells{};
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell cell = screen.at(column, row);
      const wchar_t text[2] = {glyph[cell.ch], L'\0'};
      setcchar(&cells[column - 1], text, look_attrs[cell.attr], look_pair[cell.attr], nullptr);
    }
    mvwadd_wchnstr(stdscr, y, placement.left, cells.data(), Screen::kColumns);
  } else {
    std::array<chtype, Screen::kColumns + 1> cells{};
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell cell = screen.at(column, row);
      cells[column - 1] = plain_glyph[cell.ch] | look_attrs[cell.attr] |
                          static_cast<chtype>(COLOR_PAIR(look_pair[cell.attr]));
    }
    mvwaddchnstr(stdscr, y, placement.left, cells.data(), Screen::kColumns);
  }
}

void TerminalPlatform::Impl::Render() {
  int now_lines = 0;
  int now_columns = 0;
  getmaxyx(stdscr, now_lines, now_columns);
  if (now_lines != lines || now_columns != columns) {
    lines = now_lines;
    columns = now_columns;
    placement = PlaceGrid(lines, columns);
    werase(stdscr);
    shown_valid = false;
    if (!placement.fits) {
      const std::string notice = TooSmallNotice(lines, columns);
      mvwaddnstr(stdscr, 0, 0, notice.c_str(), std::max(0, columns - 1));
    }
  }
  if (!placement.fits) {
    SetCursorVisibility(0);
  } else {
    for (int row = placement.first_row; row <= Screen::kRows; ++row) {
      const int offset = Screen::CellOffset(1, row);
      if (!shown_valid ||
          std::memcmp(shown.bytes() + offset, screen.bytes() + offset, Screen::kColumns * 2) != 0) {
        DrawRow(row);
      }
    }
    shown = screen;
    shown_valid = true;
    const Cursor& cursor = screen.cursor;
    const bool visible = cursor.visible() && Screen::Inside(cursor.column, cursor.row) &&
                         cursor.row >= placement.first_row;
    SetCursorVisibility(visible ? 1 : 0);
    if (visible) {
      wmove(stdscr, placement.top + cursor.row - placement.first_row,
            placement.left + cursor.column - 1);
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
  last_render = Clock::now();
}

int TerminalPlatform::Impl::Fetch(int timeout_ms) {
  wtimeout(stdscr, timeout_ms);
  wint_t value = 0;
  const int first = wget_wch(stdscr, &value);
  CheckStopSignal();
  int result = first;
  while (result != ERR) {
    const bool function_key = result == KEY_CODE_YES;
    if (function_key || value != keys::kEsc) {
      Accept(static_cast<int>(value), function_key);
      break;
    }
    // An ESC that curses did not make a key of. If a sequence it does not know follows, none
    // of the sequence may reach the program: its last letter would run a command. Curses has
    // already waited the escape delay after the ESC, so what belongs to it is here now.
    EscapeSequence sequence;
    wint_t introducer = 0;
    EscapeSequence::Step step = EscapeSequence::Step::kInside;
    wtimeout(stdscr, 0);
    while (step == EscapeSequence::Step::kInside) {
      result = wget_wch(stdscr, &value);
      CheckStopSignal();
      if (result == ERR) break;
      step = sequence.Take(static_cast<int>(value), result == KEY_CODE_YES);
      if (sequence.length() == 1 && step == EscapeSequence::Step::kInside) introducer = value;
      // A terminal may split a sequence across writes; wait for the rest as curses would.
      wtimeout(stdscr, get_escdelay());
    }
    if (step == EscapeSequence::Step::kEnded) break;
    if (sequence.CutOffCountsAsTyped()) {
      pending.push_back(keys::kEsc);
      if (sequence.length() == 1) Accept(static_cast<int>(introducer), false);
    }
    // What broke the sequence off (any key, another ESC too) is taken as if just read.
  }
  return first;
}

void TerminalPlatform::Impl::Accept(int value, bool function_key) {
  if (function_key && value == KEY_RESIZE) {
    // ncurses has resized its screens already; the terminal's own contents after a resize
    // are anybody's guess, so repaint all of it once.
    clearok(curscr, TRUE);
    Render();
    return;
  }
  const KeyCodes codes = TranslateKey(value, function_key);
  for (int i = 0; i < codes.count; ++i) pending.push_back(codes.codes[i]);
}

void TerminalPlatform::Impl::CheckStopSignal() {
  const int signal_number = StopSignal();
  if (signal_number == 0) return;
  Finish();
  std::exit(128 + signal_number);
}

void TerminalPlatform::Impl::Finish() {
  if (terminal == nullptr) return;
  endwin();
  delscreen(terminal);
  terminal = nullptr;
  RemoveCrashHandlers();
  std::fflush(stdout);
}

TerminalPlatform::TerminalPlatform(int argc, char** argv) : impl_(std::make_unique<Impl>()) {
  impl_->name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "quillory";
  for (int i = 1; i < argc; ++i) impl_->arguments.emplace_back(argv[i]);
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: standard input and output must be a terminal\n", impl_->name.c_str());
    std::exit(1);
  }
  std::setlocale(LC_ALL, "");
  impl_->Start();
}

TerminalPlatform::~TerminalPlatform() {
  impl_->Finish();
}

Screen& TerminalPlatform::screen() {
  return impl_->screen;
}

DisplayKind TerminalPlatform::display_kind() const {
  return impl_->kind;
}

std::uint8_t TerminalPlatform::ReadKey() {
  impl_->CheckStopSignal();
  impl_->Render();
  int quick_failures = 0;
  while (impl_->pending.empty()) {
    const auto start = Clock::now();
    if (impl_->Fetch(kReadSliceMs) != ERR || Clock::now() - start >= kQuickFailure) {
      quick_failures = 0;
    } else if (++quick_failures >= kQuickFailuresOfGoneTerminal) {
      // Reads that fail at once, again and again, mean the terminal has gone without a
      // SIGHUP reaching us; end as if it had come rather than spin.
      NoteStop(SIGHUP);
      impl_->CheckStopSignal();
    }
  }
  const std::uint8_t code = impl_->pending.front();
  impl_->pending.pop_front();
  return code;
}

bool TerminalPlatform::KeyWaiting() {
  impl_->CheckStopSignal();
  if (Clock::now() - impl_->last_render >= kPollRenderInterval) impl_->Render();
  if (impl_->pending.empty()) impl_->Fetch(0);
  return !impl_->pending.empty();
}

void TerminalPlatform::Pause(int milliseconds) {
  impl_->CheckStopSignal();
  impl_->Render();
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Keys typed meanwhile go to the pending queue: they stay waiting for the program.
    impl_->Fetch(static_cast<int>(std::min<long long>(left, kReadSliceMs)));
  }
}

int TerminalPlatform::ArgumentCount() const {
  return static_cast<int>(impl_->arguments.size());
}

std::string TerminalPlatform::Argument(int index) const {
  if (index < 1 || index > ArgumentCount()) return {};
  return impl_->arguments[static_cast<std::size_t>(index - 1)];
}

FileHandle TerminalPlatform::OpenForReading(std::string_view name) {
  return impl_->files.OpenForReading(name);
}
FileHandle TerminalPlatform::CreateNew(std::string_view name) {
  return impl_->files.CreateNew(name);
}
FileHandle TerminalPlatform::OpenForAppend(std::string_view name) {
  return impl_->files.OpenForAppend(name);
}
bool TerminalPlatform::WriteFile(FileHandle file, std::string_view bytes) {
  return impl_->files.Write(file, bytes);
}
bool TerminalPlatform::CloseFile(FileHandle file) {
  return impl_->files.Close(file);
}

bool TerminalPlatform::PrinterReady() {
  return CupsPrinterReady();
}
bool TerminalPlatform::PrintJob(std::string_view title, std::string_view bytes) {
  return CupsPrintJob(title, bytes);
}

}  // namespace quillory

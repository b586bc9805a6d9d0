#include "platform/terminal_platform.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cups_printer.h"
#include "platform/key_parser.h"
#include "platform/keys.h"
#include "platform/posix_files.h"
#include "platform/signals.h"
#include "platform/terminal_mapping.h"
#include "text/cp437.h"

namespace quillory {

namespace {

using Clock = std::chrono::steady_clock;

// Renders at key-waiting polls are at most this often, so a loop that polls stays fast.
constexpr auto kPollRenderInterval = std::chrono::milliseconds(50);
// A key-waiting test within this time of the last look at the terminal answers from what was
// read then: a loop that polls often costs no system calls.
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr int kEscDelayMs = 25;

// Set by the SIGWINCH handler, taken by the key-reading loop. Installed before curses starts,
// curses leaves the signal to us and the resize is done outside the handler, as resizeterm
// asks.
volatile std::sig_atomic_t window_resized = 0;
// Set by the SIGCONT handler: the process goes on after a stop, which another process (kill
// -STOP) may have caused with nothing run before it, and the shell that continued it may
// have left the terminal in its own modes.
volatile std::sig_atomic_t continued = 0;

void OnWindowResized(int) {
  window_resized = 1;
}

void OnContinued(int) {
  continued = 1;
}

void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// The signals that end a wait for the terminal's bytes: the stop signals, a resize and a
// continue. They are blocked but while the wait itself lasts, so that one that comes just
// before it is not left lying until a key comes.
sigset_t WakingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT}) {
    sigaddset(&set, signal_number);
  }
  return set;
}

int MillisecondsUntil(Clock::time_point then, Clock::time_point now) {
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(then - now).count());
}

// The running terminal's string capability `name`, or null when its description has none
// (tigetstr tells an unknown name by (char*)-1).
const char* StringCapability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Appends a terminfo string without its padding ($<5>): the signal handlers write it
// raw, where padding would show as text.
void AppendCapability(std::string& out, const char* name) {
  const char* value = StringCapability(name);
  if (value == nullptr) return;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
}

// Whether the running terminal has an alternate screen, which leaving gives back what the
// terminal showed before the program; without one, what was drawn stays after curses ends.
bool HasAlternateScreen() {
  const char* leave = StringCapability("rmcup");
  return leave != nullptr && leave[0] != '\0';
}

// Whether the running terminal's description can address the cursor and clear the screen,
// without which the grid cannot be drawn.
bool CanDraw() {
  return StringCapability("cup") != nullptr && StringCapability("clear") != nullptr;
}

// The key sequences the terminal description names for the keys that give the program a
// code, then the fallbacks for those it lacks. The description's other keys (with Shift,
// Ctrl or Alt) are control sequences, which the parser drops whole without being told.
std::vector<KeySequence> KnownKeySequences() {
  std::vector<KeySequence> sequences;
  for (int key = KEY_MIN; key <= KEY_MAX; ++key) {
    const std::optional<KeyCode> translated = TranslateKey(key, true);
    if (!translated) continue;  // keybound is slow enough to skip the rest
    for (int count = 0;; ++count) {
      char* bytes = keybound(key, count);
      if (bytes == nullptr) break;
      sequences.push_back({bytes, translated});
      std::free(bytes);
    }
  }
  for (const FallbackKey& fallback : FallbackKeys()) {
    sequences.push_back({fallback.sequence, TranslateKey(fallback.key, true)});
  }
  for (KeySequence& sequence : VtEditingKeys()) sequences.push_back(std::move(sequence));
  return sequences;
}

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
  PosixDataFolder data{DefaultDataFolder()};
  CupsPrinter printer;  // loads libcups when first used
  Screen screen;
  int input_fd = STDIN_FILENO;
  int output_fd = STDOUT_FILENO;
  std::FILE* input = nullptr;  // curses' own streams over copies of the two descriptors
  std::FILE* output = nullptr;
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
  bool notice_shown = false;  // the terminal is too small and shows the request instead
  std::string clear_after;    // what clears the terminal once curses has ended, if needed
  int cursor_visibility = -1;
  Clock::time_point last_render{};

  // The keys: curses only draws; the bytes the terminal sends are read here and turned into
  // key codes by the parser.
  std::unique_ptr<KeyParser> parser;
  int esc_delay_ms = kEscDelayMs;
  Clock::time_point last_look{};   // the last look at the input descriptor
  Clock::time_point last_bytes{};  // when bytes last came

  // Starts curses on the terminal, or ends the program (status 1) saying why it cannot.
  void Start();
  // The signal handlers, installed and removed again.
  void TakeSignals();
  void GiveBackSignals();
  // Opens curses' streams and screen on the terminal: the empty string, or why not, with
  // everything it opened closed again.
  std::string OpenScreen();
  // Ends curses and closes its streams, whichever of them are open.
  void CloseScreen();
  // Sets curses' input and output modes; the key sequences the description names.
  std::vector<KeySequence> SetModes();
  // Colour or monochrome, the colour pairs and the look of every attribute byte.
  void ChooseColours();
  // The key parser and the glyph of every code for the locale.
  void BuildGlyphs(std::vector<KeySequence> key_sequences);
  // What the signal handlers write to give the terminal back.
  std::string ResetString() const;
  // Ends the program, as a stop signal does, when the key just read quits the request
  // to enlarge the terminal that is shown instead of the grid.
  void QuitAtNotice(KeyCode key);
  void Render();
  void DrawRow(int row);
  void SetCursorVisibility(int visibility);
  enum class Input { kBytes, kNothing, kInterrupted };
  // Waits at most `timeout_ms` (-1: no limit) for bytes from the terminal, sleeping until they
  // or a signal come, and hands what came to the parser; acts on a stop signal, a resize, a
  // continue or a Ctrl-L that came meanwhile.
  Input Take(int timeout_ms);
  // Repaints after a resize or a continue, putting the program's terminal modes back after
  // the latter.
  void TakeWakeUps();
  // True when a key code is ready, after taking whatever the terminal has sent by now.
  bool KeyReady();
  // Reads for `timeout_ms` (-1: no limit), or only until a key code is ready when `until_key`,
  // settling what an ESC began once the escape delay has passed without more bytes.
  void Wait(int timeout_ms, bool until_key);
  void OnResize();
  void CheckStopSignal();
  void Finish();
};

// The start-up steps, in order. Only opening the screen can fail; it undoes its own part,
// and Start then undoes the handlers, so a refused start leaves the process as it found it.
void TerminalPlatform::Impl::Start() {
  TakeSignals();
  const std::string failure = OpenScreen();
  if (!failure.empty()) {
    GiveBackSignals();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.c_str());
    std::exit(1);
  }
  std::vector<KeySequence> key_sequences = SetModes();
  ChooseColours();
  BuildGlyphs(std::move(key_sequences));
  // Without an alternate screen the page and its bars would stay and the shell's prompt land
  // on the status bar: the terminal is cleared once curses has ended (ncurses leaves the
  // cursor on the bottom row), so the prompt comes at the top of an empty screen.
  if (!HasAlternateScreen()) AppendCapability(clear_after, "clear");
  SetTerminalReset(ResetString());
  // Until its screen has once been resumed after endwin, ncurses flushes its output at every
  // cursor movement, so a frame would leave in one write(2) per run of changed cells: one
  // packet each over a network. Leaving and resuming once, before anything is drawn, makes
  // every later frame a single write.
  endwin();
  doupdate();
  SetCursorVisibility(0);
}

void TerminalPlatform::Impl::TakeSignals() {
  InstallSignalHandlers(input_fd, output_fd);
  SetHandler(SIGWINCH, OnWindowResized);
  SetHandler(SIGCONT, OnContinued);
}

void TerminalPlatform::Impl::GiveBackSignals() {
  RemoveSignalHandlers();
  SetHandler(SIGWINCH, SIG_DFL);
  SetHandler(SIGCONT, SIG_DFL);
}

namespace {

// A stdio stream of its own over a copy of `fd` (curses closes what it is given), or null
// with errno set.
std::FILE* StreamOver(int fd, const char* mode) {
  const int copy = dup(fd);
  if (copy < 0) return nullptr;
  std::FILE* stream = fdopen(copy, mode);
  if (stream == nullptr) {
    const int error = errno;
    close(copy);
    errno = error;
  }
  return stream;
}

// Why the screen could not be opened: the system's reason when it ran out of something (no
// file descriptor left, say), otherwise the terminal type.
std::string OpenFailure(int error) {
  if (error == EMFILE || error == ENFILE || error == ENOMEM) {
    return std::string("cannot start on the terminal: ") + std::strerror(error);
  }
  const char* term = std::getenv("TERM");
  return std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
}

}  // namespace

std::string TerminalPlatform::Impl::OpenScreen() {
  output = StreamOver(output_fd, "w");
  input = output == nullptr ? nullptr : StreamOver(input_fd, "r");
  if (input == nullptr) {
    const int error = errno;
    CloseScreen();
    return OpenFailure(error);
  }
  terminal = newterm(nullptr, output, input);
  if (terminal == nullptr) {
    // newterm gives no reason, and its errno may come from a later look elsewhere. It reads
    // the terminal's description from a file: whether a descriptor is left tells that cause.
    int error = errno;
    const int spare = dup(output_fd);
    if (spare < 0) {
      error = errno;
    } else {
      close(spare);
    }
    CloseScreen();
    return OpenFailure(error);
  }
  if (!CanDraw()) {
    // Nothing has been drawn yet; give the terminal back as it was.
    CloseScreen();
    return OpenFailure(0);
  }
  return {};
}

void TerminalPlatform::Impl::CloseScreen() {
  if (terminal != nullptr) {
    endwin();
    delscreen(terminal);
    terminal = nullptr;
  }
  if (output != nullptr) std::fclose(output);
  if (input != nullptr) std::fclose(input);
  output = nullptr;
  input = nullptr;
}

std::vector<KeySequence> TerminalPlatform::Impl::SetModes() {
  // Stay in cbreak: ncurses' own Ctrl-Z handling (give back, stop, repaint) needs it.
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Input is read here, not by curses, so its look-ahead for typed keys would only cut frames
  // short.
  typeahead(-1);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscDelayMs);
  esc_delay_ms = get_escdelay();
  // Curses knows the description's key strings once its keypad is on; curses itself never
  // reads, so the keypad goes off again and the terminal stays in its normal cursor-key mode.
  keypad(stdscr, TRUE);
  std::vector<KeySequence> key_sequences = KnownKeySequences();
  keypad(stdscr, FALSE);
  return key_sequences;
}

void TerminalPlatform::Impl::ChooseColours() {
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
}

void TerminalPlatform::Impl::BuildGlyphs(std::vector<KeySequence> key_sequences) {
  const char* codeset = nl_langinfo(CODESET);
  unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  parser = std::make_unique<KeyParser>(std::move(key_sequences), unicode);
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
}

std::string TerminalPlatform::Impl::ResetString() const {
  std::string reset;
  AppendCapability(reset, "sgr0");
  AppendCapability(reset, "cnorm");
  AppendCapability(reset, "rmkx");
  AppendCapability(reset, "rmcup");
  return reset + clear_after;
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
  if (window_resized != 0) {
    window_resized = 0;
    winsize size{};
    if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    // The terminal's own contents after a resize are anybody's guess, so repaint all of it.
    clearok(curscr, TRUE);
  }
  int now_lines = 0;
  int now_columns = 0;
  getmaxyx(stdscr, now_lines, now_columns);
  if (now_lines != lines || now_columns != columns) {
    lines = now_lines;
    columns = now_columns;
    placement = PlaceGrid(lines, columns);
    werase(stdscr);
    shown_valid = false;
    notice_shown = !placement.fits;
    if (notice_shown) {
      const std::vector<std::string> notice = TooSmallNotice(lines, columns);
      for (std::size_t i = 0; i < notice.size(); ++i) {
        mvwaddnstr(stdscr, static_cast<int>(i), 0, notice[i].c_str(), columns);
      }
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

void TerminalPlatform::Impl::TakeWakeUps() {
  if (continued != 0) {
    continued = 0;
    reset_prog_mode();
    // Whatever was shown meanwhile (a shell's message, its cursor) is drawn over.
    cursor_visibility = -1;
    clearok(curscr, TRUE);
    Render();
  }
  if (window_resized != 0) Render();
}

TerminalPlatform::Impl::Input TerminalPlatform::Impl::Take(int timeout_ms) {
  CheckStopSignal();
  TakeWakeUps();
  pollfd ready{input_fd, POLLIN, 0};
  int polled = -1;
  ssize_t count = -1;
  char bytes[4096];
  int error = EINTR;
  {
    // Here a stop signal is only noted, and acted on below, so that curses ends the ordinary
    // way; anywhere else it ends the program at once.
    StopNotedOnly noted;
    const sigset_t waking = WakingSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &waking, &previous);
    // A signal that came before the block is seen here; one that comes later ends the wait.
    if (StopSignal() == 0 && window_resized == 0 && continued == 0) {
      sigset_t during = previous;
      for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT}) {
        sigdelset(&during, signal_number);
      }
      const timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
      polled = ppoll(&ready, 1, timeout_ms < 0 ? nullptr : &limit, &during);
      error = errno;
      if (polled > 0) {
        count = read(input_fd, bytes, sizeof bytes);
        error = errno;
      }
    }
    // Signals that came since the wait ended arrive here, still only noted.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  CheckStopSignal();
  last_look = Clock::now();
  if (polled == 0) return Input::kNothing;
  if (count < 0 && (error == EINTR || error == EAGAIN)) {
    // A signal: a stop has ended the program just above, a resize or a continue redraws at
    // once.
    TakeWakeUps();
    return Input::kInterrupted;
  }
  if (count <= 0) {
    // End of input or a failing read: the terminal has gone without a SIGHUP reaching us;
    // end as if it had come rather than spin.
    NoteStop(SIGHUP);
    CheckStopSignal();
  }
  last_bytes = last_look;
  parser->Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
  if (parser->TakeRepaint()) {
    clearok(curscr, TRUE);
    Render();
  }
  return Input::kBytes;
}

bool TerminalPlatform::Impl::KeyReady() {
  if (parser->HasKey()) return true;
  Take(0);
  const auto quiet = Clock::now() - last_bytes;
  if (parser->Waiting() && quiet >= std::chrono::milliseconds(esc_delay_ms)) parser->Timeout();
  if (parser->InString() && quiet >= std::chrono::milliseconds(kTerminalStringSilenceMs)) {
    parser->Silence();
  }
  return parser->HasKey();
}

void TerminalPlatform::Impl::Wait(int timeout_ms, bool until_key) {
  const auto deadline = timeout_ms < 0 ? Clock::time_point::max()
                                       : Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!(until_key && parser->HasKey())) {
    const auto now = Clock::now();
    if (now >= deadline) return;
    // With nothing to settle, only bytes, a signal or the deadline end the wait.
    auto until = deadline;
    if (parser->Waiting()) {
      // What an ESC began is settled once the escape delay has passed without more bytes.
      const auto settle = last_bytes + std::chrono::milliseconds(esc_delay_ms);
      if (now >= settle) {
        parser->Timeout();
        continue;
      }
      until = std::min(until, settle);
    } else if (parser->InString()) {
      // A terminal string without its end is over after a long silence.
      const auto over = last_bytes + std::chrono::milliseconds(kTerminalStringSilenceMs);
      if (now >= over) {
        parser->Silence();
        continue;
      }
      until = std::min(until, over);
    }
    Take(until == Clock::time_point::max() ? -1 : MillisecondsUntil(until, now));
  }
}

void TerminalPlatform::Impl::CheckStopSignal() {
  const int signal_number = StopSignal();
  if (signal_number == 0) return;
  // Output stopped by Ctrl-S would hold the goodbye to the terminal, and the program with it.
  StartTerminalOutput(output_fd);
  Finish();
  std::exit(128 + signal_number);
}

void TerminalPlatform::Impl::QuitAtNotice(KeyCode key) {
  if (!notice_shown || !QuitsAtTooSmallNotice(key)) return;
  Finish();
  std::exit(0);
}

void TerminalPlatform::Impl::Finish() {
  if (terminal == nullptr) return;
  CloseScreen();
  if (!clear_after.empty()) {
    // After curses' own last bytes, endwin's move to the bottom row among them.
    [[maybe_unused]] const ssize_t written =
        write(output_fd, clear_after.data(), clear_after.size());
  }
  GiveBackSignals();
  std::fflush(stdout);
}

TerminalPlatform::TerminalPlatform(int argc, char** argv, int input_fd, int output_fd)
    : impl_(std::make_unique<Impl>()) {
  impl_->name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "quillory";
  for (int i = 1; i < argc; ++i) impl_->arguments.emplace_back(argv[i]);
  if (!isatty(input_fd) || !isatty(output_fd)) {
    std::fprintf(stderr, "%s: standard input and output must be a terminal\n", impl_->name.c_str());
    std::exit(1);
  }
  impl_->input_fd = input_fd;
  impl_->output_fd = output_fd;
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

KeyCode TerminalPlatform::ReadKey() {
  impl_->CheckStopSignal();
  // Keys typed ahead are taken without drawing: only the screen after the last of them counts.
  if (!impl_->KeyReady()) {
    impl_->Render();
    impl_->Wait(-1, true);
  }
  const KeyCode key = impl_->parser->TakeKey();
  impl_->QuitAtNotice(key);
  return key;
}

bool TerminalPlatform::KeyWaiting() {
  impl_->CheckStopSignal();
  Impl& t = *impl_;
  if (t.parser->HasKey()) return true;
  const auto now = Clock::now();
  if (now - t.last_look >= kPollInterval) {
    t.Take(0);
    // An ESC is a key or the start of one; only the escape delay tells which.
    if (t.parser->Waiting() && !t.parser->HasKey()) t.Wait(t.esc_delay_ms, true);
    if (t.parser->HasKey()) return true;
  }
  if (now - t.last_render >= kPollRenderInterval) t.Render();
  return false;
}

void TerminalPlatform::Pause(int milliseconds) {
  impl_->CheckStopSignal();
  impl_->Render();
  // Keys typed meanwhile stay waiting for the program.
  impl_->Wait(milliseconds, false);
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
FileIdentity TerminalPlatform::IdentifyFile(FileHandle file) {
  return impl_->files.Identify(file);
}
FileHandle TerminalPlatform::OpenForAppend(std::string_view name, FileIdentity seen) {
  return impl_->files.OpenForAppend(name, seen);
}
bool TerminalPlatform::WriteFile(FileHandle file, std::string_view bytes) {
  return impl_->files.Write(file, bytes);
}
bool TerminalPlatform::CloseFile(FileHandle file) {
  return impl_->files.Close(file);
}
bool TerminalPlatform::RemoveCreated(std::string_view name, FileIdentity created) {
  return impl_->files.RemoveCreated(name, created);
}

DataFolder& TerminalPlatform::data_folder() {
  return impl_->data;
}

void TerminalPlatform::CopyToClipboard(std::string_view utf8) {
  // After the screen is out, so that the sequence never splits one of curses' own.
  impl_->Render();
  if (impl_->output != nullptr) std::fflush(impl_->output);
  const std::string sequence = Osc52Sequence(utf8);
  std::string_view bytes = sequence;
  while (!bytes.empty()) {
    const ssize_t written = ::write(impl_->output_fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // a terminal that takes nothing loses only the copy
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool TerminalPlatform::PrinterReady() {
  return impl_->printer.Ready();
}
PrintOutcome TerminalPlatform::PrintJob(std::string_view title, std::string_view bytes) {
  return impl_->printer.PrintJob(title, bytes);
}

}  // namespace quillory

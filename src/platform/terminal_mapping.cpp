/*
 * Holds the terminal's conversions as functions that work from their arguments alone and keep no
 * state between calls. On the way out, a display kind and palette size are chosen first and then
 * given to LookOfAttr for each attribute byte, while PlaceGrid decides where the grid goes or
 * TooSmallNotice words the request shown in its place. On the way in, FallbackKeys ties raw
 * sequences to curses key numbers that TranslateKey then turns into PC keys, whereas VtEditingKeys
 * pairs sequences with PC keys directly. The rest supplies line-drawing letters and the clipboard
 * sequence.
 */
#include "platform/terminal_mapping.h"

#include <curses.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/screen.h"

namespace quillory {

DisplayKind ChooseDisplayKind(int terminal_colours, const char* no_color) {
  const bool colour_refused = no_color != nullptr && no_color[0] != '\0';
  return terminal_colours >= 8 && !colour_refused ? DisplayKind::kColour : DisplayKind::kMonochrome;
}

int PaletteSize(int colours, int colour_pairs) {
  // Pairs start at 1 because pair 0 belongs to the terminal, so the highest is 1 + 15 * 8 + 7 =
  // 128 and curses must offer at least 129, counting pair 0.
  return colours >= 16 && colour_pairs >= PairNumber(15, 7) + 1 ? 16 : 8;
}

int CursesColour(int pc_colour) {
  const int base = pc_colour & 7;
  // PC brown, 6 (binary 110), becomes 3 (011), curses yellow; bright red, 12, becomes 9. Swapping
  // twice gives the first number back.
  return (pc_colour & 8) | ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
}

CellLook LookOfAttr(std::uint8_t attr, DisplayKind kind, int palette_size) {
  const int fg = attr & 0x0F;
  // Three bits only, as the fourth is the blink bit: backgrounds have no bright form.
  const int bg = (attr >> 4) & 0x07;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  if (kind == DisplayKind::kMonochrome) {
    // The pair stays 0 here, so the hue is lost: every non-black background looks the same.
    look.bold = fg >= 8;
    look.reverse = bg != 0;
    return look;
  }
  int curses_fg = CursesColour(fg);
  // Attribute 0x1E is foreground 14 on background 1, in curses colours 11 on 4. With 16 colours
  // that is pair 1 + 11 * 8 + 4 = 93; with 8 the foreground drops to 3 in bold, giving pair 29.
  if (palette_size < 16 && curses_fg >= 8) {
    curses_fg -= 8;
    look.bold = true;
  }
  look.pair = PairNumber(curses_fg, CursesColour(bg));
  return look;
}

namespace {

std::optional<KeyCode> Char(std::uint8_t code) {
  return CharKey(code);
}
std::optional<KeyCode> Extended(int scan_code) {
  return ScanKey(static_cast<std::uint8_t>(scan_code));
}

// ncurses numbers the modified function keys after F12 in blocks of twelve, as xterm's
// terminfo lists them: kf13.. Shift, kf25.. Ctrl, kf37.. Ctrl+Shift, kf49.. Alt.
std::optional<KeyCode> FunctionKey(int n) {
  if (n >= 1 && n <= 10) return Extended(keys::kF1 + n - 1);
  if (n == 11 || n == 12) return Extended(133 + n - 11);
  // Each modified block covers F1 to F10 only. Its last two numbers, such as 23 and 24 for
  // Shift+F11 and Shift+F12, fall through to no key, as does the whole Ctrl+Shift block.
  if (n >= 13 && n <= 22) return Extended(keys::kShiftF1 + n - 13);
  if (n >= 25 && n <= 34) return Extended(keys::kCtrlF1 + n - 25);
  if (n >= 49 && n <= 58) return Extended(keys::kAltF1 + n - 49);
  return {};
}

}  // namespace

std::optional<KeyCode> TranslateKey(int value, bool function_key) {
  // The flag must be tested first because the two number ranges overlap: 259 is KEY_UP as a curses
  // key but the letter ă as a character.
  if (!function_key) return CharacterKey(static_cast<char32_t>(value));
  switch (value) {
    case KEY_ENTER:
      return Char(keys::kEnter);
    case KEY_BACKSPACE:
      return Char(keys::kBackspace);
    case KEY_HOME:
    case KEY_FIND:  // rxvt's Home-row keys arrive under their vt220 names
    case KEY_A1:
      return Extended(keys::kHome);
    case KEY_END:
    case KEY_SELECT:
    case KEY_C1:
      return Extended(keys::kEnd);
    case KEY_UP:
      return Extended(keys::kUp);
    case KEY_DOWN:
      return Extended(keys::kDown);
    case KEY_LEFT:
      return Extended(keys::kLeft);
    case KEY_RIGHT:
      return Extended(keys::kRight);
    case KEY_PPAGE:
    case KEY_A3:
      return Extended(keys::kPgUp);
    case KEY_NPAGE:
    case KEY_C3:
      return Extended(keys::kPgDn);
    case KEY_B2:
      return Extended(76);
    case KEY_IC:
      return Extended(keys::kIns);
    case KEY_DC:
      return Extended(keys::kDel);
    case KEY_BTAB:
      return Extended(15);
  }
  // KEY_F(n) is KEY_F0 + n, so the subtraction gives n back; ncurses sets aside numbers up to 63.
  if (value >= KEY_F(1) && value <= KEY_F(63)) return FunctionKey(value - KEY_F0);
  return {};
}

std::vector<FallbackKey> FallbackKeys() {
  // Arrows, Home and End appear with both ESC [ and ESC O, since a terminal switches between the
  // two with its cursor-key mode.
  std::vector<FallbackKey> fallbacks = {
      {"\033[H", KEY_HOME},  {"\033[F", KEY_END},  {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
      {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
      {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
  };
  // xterm's numbers for F1..F10 in the ESC [ n ~ forms; F1..F4 also have their own finals.
  static constexpr int kTildeNumbers[10] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
  static constexpr char kFinals[4] = {'P', 'Q', 'R', 'S'};
  // The modifier parameter and where its keys start among xterm's kf numbers (kf13 Shift+F1).
  static constexpr struct {
    char parameter;
    int first;
  } kModifiers[] = {{'2', 13}, {'5', 25}, {'3', 49}};
  const std::string esc = "\033";
  for (int n = 1; n <= 10; ++n) {
    const std::string tilde = esc + "[" + std::to_string(kTildeNumbers[n - 1]);
    fallbacks.push_back({tilde + "~", KEY_F(n)});
    // The limit of 4 also keeps the index inside kFinals.
    if (n <= 4) fallbacks.push_back({esc + "O" + kFinals[n - 1], KEY_F(n)});
    for (const auto& modifier : kModifiers) {
      // For Ctrl+F5, n is 5 and `first` is 25, so the key is KEY_F(29), sent as ESC [ 15 ; 5 ~.
      // FunctionKey maps 29 back to the fifth Ctrl key.
      const int key = KEY_F(modifier.first + n - 1);
      fallbacks.push_back({tilde + ";" + modifier.parameter + "~", key});
      if (n <= 4) {
        fallbacks.push_back({esc + "[1;" + modifier.parameter + kFinals[n - 1], key});
        // Older xterms and some of their imitators put the modifier straight after ESC O.
        fallbacks.push_back({esc + "O" + modifier.parameter + kFinals[n - 1], key});
      }
    }
  }
  return fallbacks;
}

std::vector<KeySequence> VtEditingKeys() {
  static constexpr struct {
    char number;
    std::uint8_t scan;
  } kKeys[] = {{'1', keys::kHome}, {'2', keys::kIns},  {'3', keys::kDel},  {'4', keys::kEnd},
               {'5', keys::kPgUp}, {'6', keys::kPgDn}, {'7', keys::kHome}, {'8', keys::kEnd}};
  std::vector<KeySequence> sequences;
  for (const auto& key : kKeys) {
    const std::string start = std::string("\033[") + key.number;
    sequences.push_back({start + "~", Extended(key.scan)});
    // The empty key marks a sequence as known but without effect: ESC [ 3 ~ is Delete, ESC [ 3 ^
    // is read and dropped.
    for (const char modifier : {'$', '^', '@'}) sequences.push_back({start + modifier, {}});
  }
  return sequences;
}

GridPlacement PlaceGrid(int lines, int columns) {
  GridPlacement placement;
  // One row less than the full grid is still enough; below that the default placement, with `fits`
  // false, is returned.
  if (columns < Screen::kColumns || lines < Screen::kRows - 1) return placement;
  placement.fits = true;
  placement.left = (columns - Screen::kColumns) / 2;
  if (lines == Screen::kRows - 1) {
    // The top bar only names keys, so it is the row to give up on the common 80x24.
    placement.first_row = 2;
    placement.top = 0;
  } else {
    // Halves round down, so an odd spare row goes below the grid: 30 lines leave 5 spare, 2 above
    // and 3 below.
    placement.top = (lines - Screen::kRows) / 2;
  }
  return placement;
}

std::vector<std::string> TooSmallNotice(int lines, int columns) {
  const std::string text = "Please enlarge the terminal to " + std::to_string(Screen::kColumns) +
                           "x" + std::to_string(Screen::kRows - 1) + " (now " +
                           std::to_string(columns) + "x" + std::to_string(lines) +
                           "). Q, Esc or Ctrl-C quits.";
  // At least 1, so that each pass takes a character and the loop ends even for a width of 0.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
  std::vector<std::string> shown;
  std::size_t start = 0;
  while (start < text.size() && shown.size() < static_cast<std::size_t>(std::max(lines, 0))) {
    // `end` is one past the line, and the search for a blank includes it, so a word that exactly
    // fills the width stays whole. At width 10 the first line is "Please", cut at the blank at 6,
    // and the second is "enlarge".
    std::size_t end = std::min(start + width, text.size());
    if (end < text.size()) {
      // Break at the last blank that leaves the line within the width, if there is one.
      const std::size_t blank = text.rfind(' ', end);
      // A blank before `start` belongs to an earlier line; taking it would put `end` before
      // `start`. Without a usable blank the word is cut at the width.
      if (blank != std::string::npos && blank > start) end = blank;
    }
    shown.push_back(text.substr(start, end - start));
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return shown;
}

char AcsLetter(std::uint8_t code) {
  // The VT100 set has single lines only, so double and mixed forms share the letter of the single
  // form with the same shape.
  switch (code) {
    case 196:  // ─ and its double and mixed forms
    case 205:
      return 'q';
    case 179:  // │
    case 186:
      return 'x';
    case 218:  // ┌
    case 201:
    case 213:
    case 214:
      return 'l';
    case 191:  // ┐
    case 187:
    case 184:
    case 183:
      return 'k';
    case 192:  // └
    case 200:
    case 212:
    case 211:
      return 'm';
    case 217:  // ┘
    case 188:
    case 190:
    case 189:
      return 'j';
    case 195:  // ├
    case 204:
    case 198:
    case 199:
      return 't';
    case 180:  // ┤
    case 185:
    case 181:
    case 182:
      return 'u';
    case 194:  // ┬
    case 203:
    case 209:
    case 210:
      return 'w';
    case 193:  // ┴
    case 202:
    case 207:
    case 208:
      return 'v';
    case 197:  // ┼
    case 206:
    case 215:
    case 216:
      return 'n';
    case 176:  // ░
      return 'h';
    case 177:  // ▒
    case 178:
      return 'a';
    case 219:  // █
      return '0';
    case 24:  // ↑
    case 30:
      return '-';
    case 25:  // ↓
    case 31:
      return '.';
    case 26:  // →
    case 16:
      return '+';
    case 27:  // ←
    case 17:
      return ',';
    case 4:  // ♦
      return '`';
    case 248:  // °
      return 'f';
    case 241:  // ±
      return 'g';
    case 249:  // ∙
    case 250:
    case 7:
      return '~';
    case 227:  // π
      return '{';
    case 243:  // ≤
      return 'y';
    case 242:  // ≥
      return 'z';
    case 156:  // £
      return '}';
  }
  return 0;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups: 4 bytes need 2 groups, hence 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // The cast matters where char is signed: a byte above 127 would otherwise turn negative and
      // set bits of the bytes before it. Missing bytes count as zero bits.
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // n bytes fill n + 1 digits and "=" takes the remaining places: the single byte "A" (65)
      // gives 16, 16 and two pads, "QQ==".
      out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

std::string Osc52Sequence(std::string_view utf8) {
  return "\x1b]52;c;" + Base64(utf8) + "\a";
}

}  // namespace quillory

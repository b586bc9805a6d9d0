// The terminal platform's decisions that need no terminal: which display kind to use, how a
// PC attribute byte looks in curses colours, which PC codes a curses key gives, which key
// sequences a terminal may send beside those its description names, where the
// 80x25 grid sits on a terminal of a given size, and the line-drawing stand-ins for
// terminals without Unicode. Curses key numbers are ncurses' own (KEY_HOME, KEY_F(n) ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_parser.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace quillory {

// Colour when the terminal has at least 8 colours and NO_COLOR is unset (nullptr) or empty.
DisplayKind ChooseDisplayKind(int terminal_colours, const char* no_color);

// How many colours the colour pairs use: 16 when the terminal has 16 colours and room for
// the 128 pairs of 16 foregrounds on 8 backgrounds, else 8 (bright shown through bold).
int PaletteSize(int colours, int colour_pairs);

// The curses colour (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white,
// +8 bright) for a PC colour 0..15 (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, +8 bright): bits 0 and 2 swap places.
int CursesColour(int pc_colour);

// What a cell's attribute byte becomes on the terminal.
struct CellLook {
  int pair = 0;  // colour pair number; 0 (the terminal's own colours) on monochrome
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The colour pair for a curses foreground (0..15) on a curses background (0..7).
constexpr int PairNumber(int fg, int bg) {
  return 1 + fg * 8 + bg;
}

// Colour: the pair of the swapped colours; with an 8-colour palette a bright foreground is
// its base colour in bold. Monochrome: a non-black background is reverse video and a bright
// foreground is bold. Bit 7 is blink on both.
CellLook LookOfAttr(std::uint8_t attr, DisplayKind kind, int palette_size);

// The key one key from curses is: none for keys the program has no code for, a character, or
// an extended key with its scan code. `value` is a curses key number when `function_key` is
// set (as the terminal platform asks it, for the key strings curses knows), else a typed
// character (CharacterKey).
std::optional<KeyCode> TranslateKey(int value, bool function_key);

// A key sequence to teach curses when the terminal description lacks it, and the curses key
// it stands for.
struct FallbackKey {
  std::string sequence;
  int key = 0;
};

// Home, End and the arrows as xterm, tmux, screen, rxvt and the Linux console send them, and
// F1..F10 plain and with Shift, Ctrl or Alt in xterm's forms (ESC [ 1 ; 2 P, ESC [ 15 ; 5 ~),
// under the key numbers xterm's description gives them, so TranslateKey knows them.
std::vector<FallbackKey> FallbackKeys();

// Insert, Delete, Home, End, PgUp and PgDn as VT220-style terminals send them (ESC [ 1 ~ to
// ESC [ 6 ~), for descriptions such as vt100 that lack them; and rxvt's forms of these keys
// with Shift ($), Ctrl (^) or both (@), which give nothing but must be known: a '$' would
// otherwise leave the sequence open and swallow the next key typed.
std::vector<KeySequence> VtEditingKeys();

// Where the grid goes on a terminal: grid row `first_row` is shown on terminal row `top`
// (0-based) and grid column 1 on terminal column `left`. `fits` is false when the terminal is
// too small to show the grid at all.
struct GridPlacement {
  bool fits = false;
  int top = 0;
  int left = 0;
  int first_row = 1;
  friend bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

// Where the grid goes on a terminal of `lines` x `columns`.
GridPlacement PlaceGrid(int lines, int columns);

// The request shown instead of the grid on a terminal of `lines` x `columns` that is too
// small, with the ways out there are, as the lines to show: wrapped at blanks to the
// terminal's width (a word wider than that is split), and no more lines than it has rows.
std::vector<std::string> TooSmallNotice(int lines, int columns);

// True for the keys that quit the program while that request is shown: q, Q and Esc. An
// extended key never counts, whatever its scan code.
constexpr bool QuitsAtTooSmallNotice(KeyCode key) {
  return key.IsChar('q') || key.IsChar('Q') || key.IsChar(keys::kEsc);
}

// `bytes` in base64 (RFC 4648, with "=" padding).
std::string Base64(std::string_view bytes);
// The OSC 52 sequence that asks a terminal to put `utf8` on the clipboard: ESC ] 52 ; c ;
// the text in base64, BEL.
std::string Osc52Sequence(std::string_view utf8);

// The VT100 line-drawing letter (as ACS_HLINE is 'q') standing in for a code page 437 code,
// or 0 when there is none and a plain ASCII stand-in has to do.
char AcsLetter(std::uint8_t code);

}  // namespace quillory

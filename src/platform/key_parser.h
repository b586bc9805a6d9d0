// Turning what a terminal sends into the keys the program reads, with no terminal and no
// curses: bytes and escape-delay timeouts in, keys out. A character key is its code page 437
// code; an extended key is its scan code; Ctrl-L asks for a repaint instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace quillory {

// The key of a typed character (a Unicode code point): Enter for CR and LF, Backspace for BS
// and DEL, its code page 437 code otherwise, and none for NUL or a character code page 437
// lacks.
std::optional<KeyCode> CharacterKey(char32_t character);

// Follows the bytes that come right after an ESC, one at a time, to tell a control sequence
// (ESC [ parameters intermediates final, or ESC O parameters final) from an Esc typed on its
// own or with Alt.
class EscapeSequence {
 public:
  enum class Step {
    kNotSequence,  // this key is not part of a sequence: it counts as typed
    kInside,       // part of the sequence, which goes on
    kEnded,        // the sequence's last byte
  };

  // Takes the next key (`function_key`: a key a terminal library already decoded, which never
  // belongs to a sequence). A sequence broken off by a key that cannot belong to it ends
  // before that key.
  Step Take(int value, bool function_key);

  // Whether the keys a sequence took before it stopped coming or was broken off still reach
  // the program, as typed: only when they are at most the '[' or 'O' (Alt with that key).
  bool CutOffCountsAsTyped() const { return length_ <= 1; }

  // How many keys the sequence has taken so far.
  int length() const { return length_; }

 private:
  enum class State { kStart, kCsiParameters, kCsiIntermediates, kSs3 };
  State state_ = State::kStart;
  int length_ = 0;
};

// A sequence a key sends, starting with ESC, and the key it is (none: the key is known but the
// program has no code for it, so its sequence is swallowed whole).
struct KeySequence {
  std::string bytes;
  std::optional<KeyCode> key;
};

// How long a terminal string's bytes must stop coming before it counts as over without its
// end: far longer than the escape delay or any pause inside a paste or a terminal's answer,
// short enough that a string that never ends does not keep the keys after it for long.
inline constexpr int kTerminalStringSilenceMs = 1000;

// Turns the bytes read from a terminal into keys, holding an incomplete escape
// sequence or UTF-8 character until more bytes or a timeout settle it. A terminal string
// (OSC ESC ], DCS ESC P, SOS ESC X, PM ESC ^, APC ESC _, or their 8-bit forms), which a paste
// or a terminal's answer may carry, gives no key: it is dropped up to its end (ST, that is
// ESC \ or its 8-bit form; BEL also ends an OSC; CAN and SUB cancel it; any other ESC ends it
// and starts a key of its own), or up to a silence of kTerminalStringSilenceMs when it has no
// end. The escape delay does not end it: a string split by a pause in its middle would
// otherwise run the rest of its letters as keys. Of the string only a byte that may begin
// its end (ESC, or C2 under UTF-8) is held.
class KeyParser {
 public:
  // `sequences`: the keys the terminal is known to send; of two entries with the same bytes
  // the first counts, and entries not starting with ESC are left out (a single byte is read as
  // a character anyway). `utf8`: bytes from 0x80 on are UTF-8; otherwise each is a Latin-1
  // character.
  KeyParser(std::vector<KeySequence> sequences, bool utf8);

  // Takes bytes as they were read from the terminal.
  void Feed(std::string_view bytes);
  // Says that no byte came within the escape delay after the last one: whatever is held is
  // settled (a lone Esc, Alt+[, a sequence that stopped coming, a broken UTF-8 character),
  // except inside a terminal string, which goes on.
  void Timeout();
  // True when bytes are held that more bytes or a timeout will settle.
  bool Waiting() const { return !held_.empty() && string_ == TerminalString::kNone; }
  // True while a terminal string is being dropped: more bytes, or a silence, end it.
  bool InString() const { return string_ != TerminalString::kNone; }
  // Says that no byte came for kTerminalStringSilenceMs: a terminal string being dropped is
  // over, and what it held goes with it.
  void Silence();

  // Keys ready for the program, oldest first: whether there is one, and the oldest one,
  // removed (an empty KeyCode when there is none).
  bool HasKey() const { return !keys_.empty(); }
  KeyCode TakeKey();
  // True, once, when a Ctrl-L came since the last call; Ctrl-L gives no key.
  bool TakeRepaint();

 private:
  // The terminal string being dropped: which ends it takes besides ST.
  enum class TerminalString { kNone, kEndedByStOnly, kEndedByStOrBel };

  // Settles as much of `held_` as the bytes allow; after a timeout, all of it.
  void Settle(bool timed_out);
  // Settles the key at the front of `rest`, which starts with ESC: how many bytes it took,
  // or 0 when it has to wait for more.
  std::size_t SettleEscape(std::string_view rest, bool timed_out);
  // The same for `rest` starting with any other byte.
  std::size_t SettleCharacter(std::string_view rest, bool timed_out);
  // Drops the front of `rest` while a terminal string goes on: how many bytes it took (up to
  // and with the string's end, after which `string_` is kNone), or 0 when the byte at the
  // front may begin the end and the next byte tells.
  std::size_t DropString(std::string_view rest);
  // The terminal string a C1 code begins (kNone: none); ESC and a letter is the C1 code
  // 0x40 above the letter.
  static TerminalString StringBegunBy(char32_t c1);
  // Queues a key for the program (nothing for none).
  void Deliver(std::optional<KeyCode> key);
  // Queues a typed character's key, or notes a repaint for Ctrl-L.
  void DeliverCharacter(char32_t character);

  std::vector<KeySequence> sequences_;  // sorted by bytes, one entry per byte string
  std::size_t longest_ = 0;             // the length of the longest of them
  bool utf8_;
  std::string held_;
  std::deque<KeyCode> keys_;
  bool repaint_ = false;
  TerminalString string_ = TerminalString::kNone;
};

}  // namespace quillory

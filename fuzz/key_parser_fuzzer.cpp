// The key parser on arbitrary terminal bytes, escape-delay timeouts and the long silences
// that end a terminal string. Checked: the codes come as whole keys (a 0 is always followed
// by its scan code in the same batch); every scan code is one the sequence table gives;
// without UTF-8 no character key is LF, Ctrl-L or DEL (they become Enter, a repaint and
// Backspace); after a timeout nothing is held; how the bytes were split into reads, and when
// the codes were taken, changes nothing; bytes without an ESC (or, outside UTF-8, a C1 code
// beginning a terminal string) give exactly their character keys; a whole terminal string
// put before the first read and after every silence changes nothing either, whatever it
// holds; and the same string cut into pieces where the reads end, with the escape delay
// running out after each piece, gives no key: the key after it is the only one.
//
// Input layout:
//   byte 0      bit 0: UTF-8; bits 1..3: how many sequences of the input's own follow;
//               bits 4..6: which terminal string (OSC, DCS, SOS, PM, APC), bit 7: its 8-bit
//               form; its text is every byte of the chunks but those that would end it, and
//               its end (ESC \, ST, or BEL for an OSC) follows from the input's length
//   each such sequence: a byte whose bits 0..2 give its length after the ESC and bits 3..4
//               what it gives (none, one character, 0 and a scan code), then those bytes and
//               one code byte (a character or scan code; 0 stands for 1)
//   then chunks: a byte whose bits 0..6 give the chunk's length and bit 7 a timeout after
//               it, then the chunk's bytes, read from the terminal at once; a chunk of no
//               bytes with a timeout stands for a silence long enough to end a string
// The table is the platform's fallback sequences (Home, End, the arrows, F1..F10 with their
// modifiers, the VT editing keys), then the input's own, so those may clash with them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_parser.h"
#include "platform/keys.h"
#include "platform/terminal_mapping.h"

namespace quillory {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key parser: %s\n", what);
  std::abort();
}

struct Chunk {
  std::string bytes;
  bool timeout;
  // No bytes and a timeout: a silence that ends a terminal string.
  bool silence() const { return timeout && bytes.empty(); }
};

// The escape delay running out, or a long silence.
void Pause(KeyParser& parser, const Chunk& chunk) {
  parser.Timeout();
  if (chunk.silence()) parser.Silence();
}

struct Outcome {
  std::vector<KeyCode> keys;
  int repaints = 0;
};

// Takes every key that is ready.
void TakeAll(KeyParser& parser, Outcome& outcome) {
  while (parser.HasKey()) outcome.keys.push_back(parser.TakeKey());
  if (parser.TakeRepaint()) ++outcome.repaints;
}

// Feeds the chunks as they are, taking the codes after every read and every timeout.
Outcome ReadInChunks(const std::vector<KeySequence>& table, bool utf8,
                     const std::vector<Chunk>& chunks) {
  KeyParser parser(table, utf8);
  Outcome outcome;
  for (const Chunk& chunk : chunks) {
    parser.Feed(chunk.bytes);
    TakeAll(parser, outcome);
    if (chunk.timeout) {
      Pause(parser, chunk);
      if (parser.Waiting()) Fail("bytes still held after a timeout");
      if (chunk.silence() && parser.InString()) Fail("a terminal string outlived a silence");
      TakeAll(parser, outcome);
    }
  }
  parser.Timeout();
  TakeAll(parser, outcome);
  return outcome;
}

// Feeds the same bytes one at a time with the same timeouts, taking codes only at timeouts.
Outcome ReadByteByByte(const std::vector<KeySequence>& table, bool utf8,
                       const std::vector<Chunk>& chunks) {
  KeyParser parser(table, utf8);
  Outcome outcome;
  for (const Chunk& chunk : chunks) {
    for (const char byte : chunk.bytes) parser.Feed(std::string_view(&byte, 1));
    if (chunk.timeout) {
      Pause(parser, chunk);
      TakeAll(parser, outcome);
    }
  }
  parser.Timeout();
  TakeAll(parser, outcome);
  return outcome;
}

// A whole terminal string of kind `kind` (0 OSC, 1 DCS, 2 SOS, 3 PM, 4 APC), its text made
// of `text` less every byte that could end it, and the end chosen by `end`.
std::string TerminalString(int kind, bool eight_bit, bool utf8, std::string_view text,
                           std::size_t end) {
  static constexpr char kSevenBit[] = {']', 'P', 'X', '^', '_'};
  const bool osc = kind == 0;
  std::string string;
  if (!eight_bit) {
    string = std::string("\033") + kSevenBit[kind];
  } else {
    const char c1 = static_cast<char>(kSevenBit[kind] + 0x40);
    string = utf8 ? std::string("\xc2") + c1 : std::string(1, c1);
  }
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    const bool ends =
        byte == keys::kEsc || byte == 0x18 || byte == 0x1A || byte == 0x9C || (osc && byte == 7);
    if (!ends) string += c;
  }
  switch (end % 3) {
    case 0:
      string += "\033\\";
      break;
    case 1:
      string += utf8 ? "\xc2\x9c" : "\x9c";
      break;
    default:
      string += osc ? "\a" : "\a\033\\";  // BEL ends an OSC only
      break;
  }
  return string;
}

}  // namespace
}  // namespace quillory

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  if (size < 1) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  int own = (data[0] >> 1) & 7;
  std::size_t at = 1;

  std::vector<KeySequence> table;
  for (const FallbackKey& fallback : FallbackKeys()) {
    table.push_back({fallback.sequence, TranslateKey(fallback.key, true)});
  }
  for (KeySequence& sequence : VtEditingKeys()) table.push_back(std::move(sequence));
  for (; own > 0 && at < size; --own) {
    const std::size_t length = data[at] & 7;
    const int kind = (data[at] >> 3) & 3;
    ++at;
    if (at + length + 1 > size) return 0;
    KeySequence sequence{"\033" + std::string(reinterpret_cast<const char*>(data + at), length),
                         {}};
    at += length;
    const std::uint8_t code = data[at] == 0 ? 1 : data[at];
    ++at;
    if (kind == 1) sequence.key = CharKey(code);
    if (kind >= 2) sequence.key = ScanKey(code);
    table.push_back(sequence);
  }
  std::set<std::uint8_t> scan_codes;
  std::set<std::uint8_t> own_characters;
  for (const KeySequence& sequence : table) {
    if (!sequence.key) continue;
    (sequence.key->extended ? scan_codes : own_characters).insert(sequence.key->code);
  }

  std::vector<Chunk> chunks;
  bool any_escape = false;
  bool all_ascii = true;
  while (at < size) {
    const std::size_t length = std::min<std::size_t>(data[at] & 0x7F, size - at - 1);
    const bool timeout = (data[at] & 0x80) != 0;
    ++at;
    Chunk chunk{std::string(reinterpret_cast<const char*>(data + at), length), timeout};
    at += length;
    for (const char c : chunk.bytes) {
      const auto byte = static_cast<std::uint8_t>(c);
      const bool c1_string = byte == 0x90 || byte == 0x98 || (byte >= 0x9D && byte <= 0x9F);
      any_escape = any_escape || byte == keys::kEsc || (!utf8 && c1_string);
      all_ascii = all_ascii && byte < 0x80;
    }
    chunks.push_back(std::move(chunk));
  }

  const Outcome outcome = ReadInChunks(table, utf8, chunks);
  for (const KeyCode key : outcome.keys) {
    const std::uint8_t code = key.code;
    // Under UTF-8 the codes of LF, Ctrl-L and DEL also stand for the glyphs ◙ ♀ ⌂ typed.
    const bool control_code = code == 10 || code == 12 || code == 127;
    if (key.extended) {
      if (!scan_codes.contains(code)) Fail("a scan code no sequence gives");
    } else if (code == 0) {
      Fail("a character key of code 0, which a PC reads as an extended key's first half");
    } else if (control_code && !utf8 && !own_characters.contains(code)) {
      Fail("a character key the parser never gives");
    }
  }

  const Outcome by_byte = ReadByteByByte(table, utf8, chunks);
  if (by_byte.keys != outcome.keys || (by_byte.repaints > 0) != (outcome.repaints > 0)) {
    Fail("the codes depend on how the bytes were split into reads");
  }

  if (!any_escape && (all_ascii || !utf8)) {
    std::vector<KeyCode> expected;
    int repaints = 0;
    for (const Chunk& chunk : chunks) {
      for (const char c : chunk.bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == 12) ++repaints;
        const std::optional<KeyCode> key = byte == 12 ? std::nullopt : CharacterKey(byte);
        if (key) expected.push_back(*key);
      }
    }
    if (outcome.keys != expected) Fail("plain bytes did not give their character keys");
    if ((repaints > 0) != (outcome.repaints > 0)) Fail("a Ctrl-L lost or invented");
  }

  // The same reads with a terminal string before the first and after every silence, where
  // nothing is held, unless a sequence of the table begins like the string.
  const int kind = ((data[0] >> 4) & 7) % 5;
  const bool eight_bit = (data[0] & 0x80) != 0;
  std::string text;
  for (const Chunk& chunk : chunks) text += chunk.bytes;
  const std::string string = TerminalString(kind, eight_bit, utf8, text, size);
  const bool clashes = std::any_of(table.begin(), table.end(), [&](const KeySequence& s) {
    return !eight_bit && s.bytes.size() >= 2 &&
           std::string_view(s.bytes).starts_with(string.substr(0, 2));
  });
  if (!clashes) {
    std::vector<Chunk> with_strings{{string, false}};
    for (const Chunk& chunk : chunks) {
      with_strings.push_back(chunk);
      if (chunk.silence()) with_strings.push_back({string, false});
    }
    const Outcome strings = ReadInChunks(table, utf8, with_strings);
    const Outcome strings_by_byte = ReadByteByByte(table, utf8, with_strings);
    for (const Outcome* o : {&strings, &strings_by_byte}) {
      if (o->keys != outcome.keys || (o->repaints > 0) != (outcome.repaints > 0)) {
        Fail("a terminal string gave keys or changed the keys after it");
      }
    }

    // The string cut where the reads end, the escape delay running out after every piece;
    // the piece that opens it keeps its opening bytes whole, as a terminal sends them.
    const std::size_t opening = eight_bit && !utf8 ? 1 : 2;
    std::vector<Chunk> pieces;
    std::size_t from = 0;
    for (const Chunk& chunk : chunks) {
      std::size_t length = chunk.bytes.size() + (from == 0 ? opening : 0);
      length = std::min(length, string.size() - from);
      if (length == 0) continue;
      pieces.push_back({string.substr(from, length), true});
      from += length;
    }
    pieces.push_back({string.substr(from) + "q", false});
    const Outcome split = ReadInChunks(table, utf8, pieces);
    if (split.keys != std::vector<KeyCode>{CharKey('q')} || split.repaints > 0) {
      Fail("a terminal string cut by the escape delay gave keys");
    }
  }
  return 0;
}

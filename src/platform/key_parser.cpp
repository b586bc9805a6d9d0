#include "platform/key_parser.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace quillory {

namespace {

constexpr unsigned char kCtrlL = 12;
constexpr unsigned char kBel = 7;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kStringTerminator = 0x9C;  // ST, 8-bit; in UTF-8, C2 9C
constexpr unsigned char kUtf8C1Lead = 0xC2;        // the lead byte of every C1 code in UTF-8

}  // namespace

// OSC 9D (ESC ]), DCS 90 (ESC P), SOS 98 (ESC X), PM 9E (ESC ^) and APC 9F (ESC _).
KeyParser::TerminalString KeyParser::StringBegunBy(char32_t c1) {
  switch (c1) {
    case 0x9D:
      return TerminalString::kEndedByStOrBel;
    case 0x90:
    case 0x98:
    case 0x9E:
    case 0x9F:
      return TerminalString::kEndedByStOnly;
  }
  return TerminalString::kNone;
}

std::optional<KeyCode> CharacterKey(char32_t character) {
  switch (character) {
    case 10:
    case 13:
      return CharKey(keys::kEnter);
    case 8:
    case 127:
      return CharKey(keys::kBackspace);
    case 0:
      return std::nullopt;  // a PC reads it as the first half of an extended key
  }
  if (character < 128) return CharKey(static_cast<std::uint8_t>(character));
  const std::uint8_t code = UnicodeToCp437(character, 0);
  if (code == 0) return std::nullopt;
  return CharKey(code);
}

EscapeSequence::Step EscapeSequence::Take(int value, bool function_key) {
  const bool parameter = value >= 0x30 && value <= 0x3F;
  const bool intermediate = value >= 0x20 && value <= 0x2F;
  const bool final = value >= 0x40 && value <= 0x7E;
  Step step = Step::kNotSequence;
  if (!function_key) {
    switch (state_) {
      case State::kStart:
        if (value == '[') {
          state_ = State::kCsiParameters;
          step = Step::kInside;
        } else if (value == 'O') {
          state_ = State::kSs3;
          step = Step::kInside;
        }
        break;
      case State::kCsiParameters:
        if (intermediate) state_ = State::kCsiIntermediates;
        step = parameter || intermediate ? Step::kInside : (final ? Step::kEnded : step);
        break;
      case State::kCsiIntermediates:
        step = intermediate ? Step::kInside : (final ? Step::kEnded : step);
        break;
      case State::kSs3:  // a modifier may come before the final
        step = parameter ? Step::kInside : (final ? Step::kEnded : step);
        break;
    }
  }
  if (step != Step::kNotSequence) ++length_;
  return step;
}

KeyParser::KeyParser(std::vector<KeySequence> sequences, bool utf8) : utf8_(utf8) {
  std::erase_if(sequences, [](const KeySequence& s) {
    return s.bytes.size() < 2 || s.bytes[0] != static_cast<char>(keys::kEsc);
  });
  std::stable_sort(sequences.begin(), sequences.end(),
                   [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
  const auto last =
      std::unique(sequences.begin(), sequences.end(),
                  [](const KeySequence& a, const KeySequence& b) { return a.bytes == b.bytes; });
  sequences.erase(last, sequences.end());
  sequences_ = std::move(sequences);
  for (const KeySequence& s : sequences_) longest_ = std::max(longest_, s.bytes.size());
}

void KeyParser::Feed(std::string_view bytes) {
  held_.append(bytes);
  Settle(false);
}

void KeyParser::Timeout() {
  Settle(true);
}

void KeyParser::Silence() {
  if (string_ == TerminalString::kNone) return;
  // What is held is the string's last byte, an ESC or a C2 that its end never followed.
  string_ = TerminalString::kNone;
  held_.clear();
}

KeyCode KeyParser::TakeKey() {
  if (keys_.empty()) return KeyCode{};
  const KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyParser::TakeRepaint() {
  return std::exchange(repaint_, false);
}

void KeyParser::Deliver(std::optional<KeyCode> key) {
  if (key) keys_.push_back(*key);
}

void KeyParser::DeliverCharacter(char32_t character) {
  if (character == kCtrlL) {
    repaint_ = true;
    return;
  }
  Deliver(CharacterKey(character));
}

void KeyParser::Settle(bool timed_out) {
  // Each step takes bytes from the front of what is held; erasing them once at the end keeps
  // a long paste linear.
  std::size_t taken = 0;
  while (taken < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(taken);
    const bool in_string = string_ != TerminalString::kNone;
    const std::size_t step = in_string ? DropString(rest)
                             : static_cast<unsigned char>(rest[0]) == keys::kEsc
                                 ? SettleEscape(rest, timed_out)
                                 : SettleCharacter(rest, timed_out);
    // A string ended by an ESC that begins a key of its own takes no byte, yet goes on here.
    if (step == 0 && !(in_string && string_ == TerminalString::kNone)) break;
    taken += step;
  }
  held_.erase(0, taken);
}

std::size_t KeyParser::SettleEscape(std::string_view rest, bool timed_out) {
  // A key the terminal is known to send, unless more bytes could still make a longer one.
  // Every longer sequence that starts with `rest` sorts right after it.
  const auto after = std::upper_bound(
      sequences_.begin(), sequences_.end(), rest,
      [](std::string_view bytes, const KeySequence& s) { return bytes < s.bytes; });
  const bool longer_possible =
      after != sequences_.end() && std::string_view(after->bytes).starts_with(rest);
  if (longer_possible && !timed_out) return 0;
  for (std::size_t length = std::min(rest.size(), longest_); length >= 2; --length) {
    const std::string_view candidate = rest.substr(0, length);
    const auto it = std::lower_bound(
        sequences_.begin(), sequences_.end(), candidate,
        [](const KeySequence& s, std::string_view bytes) { return s.bytes < bytes; });
    if (it != sequences_.end() && it->bytes == candidate) {
      Deliver(it->key);
      return length;
    }
  }

  // Not a known key. A terminal string, or a control sequence nobody knows, is dropped
  // whole: its letters would otherwise run commands.
  if (rest.size() >= 2) {
    const TerminalString string = StringBegunBy(static_cast<unsigned char>(rest[1]) + 0x40u);
    if (string != TerminalString::kNone) {
      string_ = string;
      return 2;
    }
  }
  EscapeSequence sequence;
  std::size_t next = 1;
  EscapeSequence::Step step = EscapeSequence::Step::kInside;
  for (; next < rest.size(); ++next) {
    step = sequence.Take(static_cast<unsigned char>(rest[next]), false);
    if (step != EscapeSequence::Step::kInside) break;
  }
  if (step == EscapeSequence::Step::kEnded) return next + 1;
  if (next == rest.size() && !timed_out) return 0;  // a terminal may split a sequence
  // The sequence stopped coming, or the byte at `next` broke it off and is read afresh.
  if (sequence.CutOffCountsAsTyped()) {
    Deliver(CharacterKey(keys::kEsc));
    if (sequence.length() == 1) DeliverCharacter(static_cast<unsigned char>(rest[1]));
  }
  return 1 + static_cast<std::size_t>(sequence.length());
}

std::size_t KeyParser::SettleCharacter(std::string_view rest, bool timed_out) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (lead < 0x80 || !utf8_) {
    // Outside UTF-8 a C1 code comes as its own byte.
    string_ = lead < 0x80 ? TerminalString::kNone : StringBegunBy(lead);
    if (string_ == TerminalString::kNone) DeliverCharacter(lead);
    return 1;
  }
  // UTF-8: anything malformed is dropped, and a byte that breaks a character off is read
  // afresh.
  const Utf8Sequence sequence = DecodeUtf8(rest);
  if (sequence.status == Utf8Status::kIncomplete) return timed_out ? sequence.length : 0;
  if (sequence.status == Utf8Status::kCharacter) {
    string_ = StringBegunBy(sequence.character);
    if (string_ == TerminalString::kNone) DeliverCharacter(sequence.character);
  }
  return sequence.length;
}

std::size_t KeyParser::DropString(std::string_view rest) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto byte = static_cast<unsigned char>(rest[i]);
    const bool ended = (byte == kBel && string_ == TerminalString::kEndedByStOrBel) ||
                       byte == kCan || byte == kSub || (!utf8_ && byte == kStringTerminator);
    if (ended) {
      string_ = TerminalString::kNone;
      return i + 1;
    }
    // Inside UTF-8 text only C2 leads to a C1 code, so the bytes of other characters never
    // read as an end.
    if (byte != keys::kEsc && !(utf8_ && byte == kUtf8C1Lead)) continue;
    if (i + 1 == rest.size()) return i;  // the next byte tells whether this is the end
    const auto next = static_cast<unsigned char>(rest[i + 1]);
    if (byte == keys::kEsc) {
      // ESC \ is the end; any other ESC cuts the string off and begins a key of its own.
      string_ = TerminalString::kNone;
      return next == '\\' ? i + 2 : i;
    }
    if (next == kStringTerminator) {
      string_ = TerminalString::kNone;
      return i + 2;
    }
  }
  return rest.size();
}

}  // namespace quillory

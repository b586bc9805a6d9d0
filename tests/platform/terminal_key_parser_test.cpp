// The key parser: what bytes from a terminal, and the escape delay running out between them,
// give the program.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/key_parser.h"
#include "platform/terminal_mapping.h"

namespace quillory {
namespace {

std::optional<KeyCode> Ext(std::uint8_t scan) {
  return ScanKey(scan);
}

// An empty step stands for the escape delay running out; kSilence for no byte coming for
// far longer, which ends a terminal string.
constexpr const char* kTimeout = "";
constexpr const char* kSilence = "<silence>";

// Feeds the steps, each in one piece or byte by byte, and lists the keys that came out as the
// PC codes they stand for, an extended key as 0 and its scan code ("+L" for a repaint request).
std::string Parse(KeyParser& parser, const std::vector<std::string>& steps, bool bytewise) {
  std::string out;
  bool repaint = false;
  const auto drain = [&] {
    while (parser.HasKey()) {
      const KeyCode key = parser.TakeKey();
      out += (out.empty() ? "" : " ") + std::string(key.extended ? "0 " : "") +
             std::to_string(key.code);
    }
    repaint = parser.TakeRepaint() || repaint;
  };
  for (const std::string& step : steps) {
    if (step.empty()) {
      parser.Timeout();
    } else if (step == kSilence) {
      parser.Timeout();
      parser.Silence();
    } else if (bytewise) {
      for (char byte : step) parser.Feed(std::string(1, byte));
    } else {
      parser.Feed(step);
    }
    drain();
  }
  if (repaint) out += "+L";
  if (parser.Waiting()) out += " (waiting)";
  if (parser.InString()) out += " (in a string)";
  return out;
}

std::vector<KeySequence> SmallTable() {
  return {
      {"\033[A", Ext(72)},  {"\033OA", Ext(72)},
      {"\033[5~", Ext(73)}, {"\033[1;5A", {}},     // known, but no code for it
      {"\033Oa", Ext(59)},  {"\033Oab", Ext(60)},  // one a prefix of the other
      {"\033[H", Ext(71)},  {"\033[H", Ext(79)},   // the first of two counts
      {"\x7f", Ext(83)},                           // not an escape sequence: left out
  };
}

TEST(KeyParser, BytesAndTimeoutsGiveKeyCodes) {
  const struct {
    std::vector<std::string> steps;
    const char* expected;
  } cases[] = {
      {{"\033[A"}, "0 72"},
      {{"\033[A\033OA\033[5~"}, "0 72 0 72 0 73"},
      {{"\033[", "A"}, "0 72"},  // split across reads
      {{"\033[1;5Aq"}, "113"},   // swallowed whole, the next key intact
      {{"\033[H"}, "0 71"},
      {{"\x7f"}, "8"},
      // Esc alone, Alt+key, and Esc before other keys.
      {{"\033"}, " (waiting)"},
      {{"\033", kTimeout}, "27"},
      {{"\033", kTimeout, "\033", kTimeout}, "27 27"},
      {{"\033\033", kTimeout}, "27 27"},
      {{"\033x"}, "27 120"},
      {{"\033\033[A"}, "27 0 72"},
      {{"\033\xc3\xa9"}, "27 130"},  // Alt+é
      {{"\033[", kTimeout}, "27 91"},
      {{"\033O\033", kTimeout}, "27 79 27"},
      {{"\033[\r"}, "27 91 13"},
      // Sequences nobody named are dropped whole, also when they stop coming or break off.
      {{"\033[99;9~x"}, "120"},
      {{"\033[?25h"}, ""},
      {{"\033O2X"}, ""},
      {{"\033[1", kTimeout}, ""},
      {{"\033[1", kTimeout, "B"}, "66"},
      {{"\033[1\r"}, "13"},
      {{"\033[ 1"}, "49"},
      // A known sequence that could still grow waits for the delay.
      {{"\033Oa"}, " (waiting)"},
      {{"\033Oa", kTimeout}, "0 59"},
      {{"\033Oab"}, "0 60"},
      {{"\033Oax"}, "0 59 120"},
      // Characters.
      {{"aZ~ \t"}, "97 90 126 32 9"},
      {{"\r\n\x08"}, "13 13 8"},
      {{std::string(1, '\0')}, ""},
      {{"\xc3\xa9\xe2\x94\x80\xe2\x82\xac"}, "130 196"},  // é ─ and no code for €
      {{"\xc3", "\xa9"}, "130"},
      {{"\xc3", kTimeout}, ""},
      {{"\xc3x"}, "120"},
      {{"\xff\xc0\x80\xed\xa0\x80z"}, "122"},  // invalid, overlong and surrogate bytes
      // Terminal strings (a paste or a terminal's answer) give no key, whatever they hold;
      // the key after them arrives.
      {{"\033]0;quit\aq"}, "113"},                                  // OSC ended by BEL
      {{"\033]11;rgb:0/0/0\033\\q"}, "113"},                        // OSC ended by ESC backslash
      {{"\033Pq#0;2;0;0;0#0~~@@-\033\\q"}, "113"},                  // DCS (sixel)
      {{"\033P1$r0m\ax\033\\q"}, "113"},                            // BEL does not end a DCS
      {{"\033_Gi=1;OK\033\\\033^pm\033\\\033Xsos\033\\q"}, "113"},  // APC, PM, SOS
      {{"\xc2\x9d"
        "0;t\xc2\x9c"
        "q"},
       "113"},  // 8-bit OSC and ST in UTF-8
      {{"\xc2\x90"
        "1$r\033\\\xc2\x9fG\xc2\x9c\xc2\x98"
        "a\xc2\x9c\xc2\x9e"
        "b\xc2\x9cq"},
       "113"},
      {{"\033]0;\xc4\x9c\xe2\x9c\x9c\aq"}, "113"},  // 9C inside UTF-8 text is no ST
      {{"\033]0;t\x18q\033Px\x1aq"}, "113 113"},    // CAN and SUB cancel a string
      {{"\033]0;t\033[A"}, "0 72"},                 // another ESC ends it and begins a key
      {{"\033]0;" + std::string(200000, 'p') + "\aq"}, "113"},
      // A string with no end is over when its bytes stop coming for long, not at the escape
      // delay.
      {{"\033]0;no end", kSilence, "q"}, "113"},
      {{"\033]0;no end\033", kSilence, "q"}, "113"},
      {{"\033]0;no end\xc2", kSilence, "q"}, "113"},
      {{"\033]0;no end", kTimeout, "q"}, " (in a string)"},
      {{"\033]0;no end\033", kTimeout, "\\q"}, "113"},  // ST split by the delay
      {{"\033]0;no end\xc2", kTimeout, "\x9cq"}, "113"},
      {{"\033Pno end"}, " (in a string)"},
      {{"\033]", kSilence, "q"}, "113"},  // Alt+] begins a string too
      {{"\033", kSilence, "q"}, "27 113"},
      // Ctrl-L asks for a repaint and reaches nothing else.
      {{"a\x0c"
        "b"},
       "97 98+L"},
  };
  for (const auto& c : cases) {
    for (const bool bytewise : {false, true}) {
      KeyParser parser(SmallTable(), true);
      std::string shown;
      for (const std::string& step : c.steps) shown += step.empty() ? "<delay>" : step;
      EXPECT_EQ(Parse(parser, c.steps, bytewise), c.expected)
          << testing::PrintToString(shown) << (bytewise ? " byte by byte" : "");
    }
  }
}

// Terminal strings split by pauses longer than the escape delay, each fed whole, byte by
// byte, and byte by byte with the delay running out after every byte past the two that open
// the string: none of their letters reaches the program, and the key after the string does.
TEST(KeyParser, TerminalStringsSplitByPausesGiveNoKeys) {
  const std::vector<std::string> cases[] = {
      {"\033]2;", kTimeout, "quiet title\a", "q"},  // the title's q would quit
      {"\033]2;", kTimeout, "tpwned\r\a", "q"},     // T, then a file name and Enter
      {"\033Pq", kTimeout, "quit\033\\", "q"},      // a DCS, ended by ESC backslash
      {"\033_G", kTimeout, "i=1", kTimeout, ";q\033", kTimeout, "\\q"},
      {"\xc2\x9d"
       "0;",
       kTimeout, "quit\xc2", kTimeout, "\x9cq"},
  };
  for (const std::vector<std::string>& steps : cases) {
    std::string bytes;
    for (const std::string& step : steps) bytes += step;
    std::vector<std::string> paused = {bytes.substr(0, 2)};
    for (const char byte : bytes.substr(2)) paused.insert(paused.end(), {{byte}, kTimeout});
    for (const bool bytewise : {false, true}) {
      KeyParser parser(SmallTable(), true);
      EXPECT_EQ(Parse(parser, steps, bytewise), "113")
          << testing::PrintToString(steps) << (bytewise ? " byte by byte" : "");
    }
    KeyParser parser(SmallTable(), true);
    EXPECT_EQ(Parse(parser, paused, false), "113")
        << testing::PrintToString(steps) << " with a pause after every byte";
  }
}

TEST(KeyParser, OutsideUtf8EachByteIsALatin1Character) {
  const struct {
    std::vector<std::string> steps;
    const char* expected;
  } cases[] = {
      {{"\xe9\xe4\xa3"}, "130 132 156"},
      // C1 codes are single bytes here: terminal strings and ST in their 8-bit forms.
      {{"\x9d"
        "0;t\x9cq\x90"
        "1$r\x9cq"},
       "113 113"},
      {{"\x9f"
        "a\xe9\033\\q\x98"
        "b\a\x9cq\x9e"
        "c",
        kTimeout, "q", kSilence, "q"},
       "113 113 113"},
  };
  for (const auto& c : cases) {
    for (const bool bytewise : {false, true}) {
      KeyParser parser(SmallTable(), false);
      EXPECT_EQ(Parse(parser, c.steps, bytewise), c.expected)
          << testing::PrintToString(c.steps) << (bytewise ? " byte by byte" : "");
    }
  }
}

// The table the terminal platform hands in when the description names no keys at all, as
// vt100 lacks the editing keys.
TEST(KeyParser, FallbacksCoverTheEditingKeysOfVtTerminals) {
  std::vector<KeySequence> table;
  for (const FallbackKey& fallback : FallbackKeys()) {
    table.push_back({fallback.sequence, TranslateKey(fallback.key, true)});
  }
  for (const KeySequence& sequence : VtEditingKeys()) table.push_back(sequence);
  KeyParser parser(table, true);
  const struct {
    const char* bytes;
    const char* expected;
  } cases[] = {
      {"\033[1~\033[2~\033[3~", "0 71 0 82 0 83"},
      {"\033[4~\033[5~\033[6~", "0 79 0 73 0 81"},
      {"\033[7~\033[8~\033[H\033[F", "0 71 0 79 0 71 0 79"},
      {"\033[5$q\033[6^q\033[3@q", "113 113 113"},  // rxvt's Shift, Ctrl, both: no code
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(parser, {c.bytes}, false), c.expected) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace quillory

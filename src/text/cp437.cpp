#include "text/cp437.h"

#include <array>

#include "text/utf8.h"

namespace quillory {
namespace {

// The glyph a PC text screen shows for each code, sixteen codes to a line. Code 0 shows as
// a blank, like a space; 255 is the no-break space.
constexpr char32_t kGlyphs[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(sizeof(kGlyphs) / sizeof(kGlyphs[0]) == 257, "one glyph for each of the 256 codes");

// One ASCII character per code, chosen to look like the glyph: arrows as > < ^ v, lines as
// - = |, corners and crossings as +, accented letters as their base letter.
constexpr char kAscii[] =
    " @@*****#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ":%#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++####="
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof(kAscii) == 257, "one stand-in for each of the 256 codes");

// Code points that are commonly used for the same glyph as a code page 437 code.
struct Alias {
  char32_t code_point;
  std::uint8_t code;
};
constexpr std::array<Alias, 5> kAliases{{
    {U'β', 225},       // German sharp s and Greek beta share one glyph
    {U'μ', 230},       // Greek mu and the micro sign
    {U'\u2126', 234},  // ohm sign
    {U'∈', 238},       // element-of drawn as epsilon
    {U'\u00F8', 237},  // o with stroke drawn as phi
}};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
  return kGlyphs[code];
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 3);
  for (char c : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::uint8_t UnicodeToCp437(char32_t code_point, std::uint8_t fallback) {
  // ASCII stands for itself, control codes included, so a test can still spell code 7 as
  // "\a"; the glyphs of codes 1..31 and 127 are found in the table below.
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    if (kGlyphs[code] == code_point) return static_cast<std::uint8_t>(code);
  }
  for (const Alias& alias : kAliases) {
    if (alias.code_point == code_point) return alias.code;
  }
  return fallback;
}

std::string Utf8ToCp437(std::string_view utf8, std::uint8_t fallback) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    // A broken byte stands for itself alone: the fallback, and the next byte read afresh.
    const Utf8Sequence sequence = DecodeUtf8(utf8);
    if (sequence.status == Utf8Status::kCharacter) {
      out.push_back(static_cast<char>(UnicodeToCp437(sequence.character, fallback)));
      utf8.remove_prefix(sequence.length);
    } else {
      out.push_back(static_cast<char>(fallback));
      utf8.remove_prefix(1);
    }
  }
  return out;
}

char Cp437ToAscii(std::uint8_t code) {
  return kAscii[code];
}

}  // namespace quillory

#include "platform/cp437.h"

#include <array>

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

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `pos`, advancing it; a malformed byte decodes as
// U+FFFD and is skipped on its own, so decoding always moves on.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return U'\uFFFD';
  }
  if (pos + static_cast<std::size_t>(extra) >= s.size()) {
    ++pos;
    return U'\uFFFD';
  }
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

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
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    out.push_back(static_cast<char>(UnicodeToCp437(NextCodePoint(utf8, pos), fallback)));
  }
  return out;
}

char Cp437ToAscii(std::uint8_t code) {
  return kAscii[code];
}

}  // namespace quillory

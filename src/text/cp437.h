// Code page 437 as Unicode: the glyph a PC text screen shows for each of the 256 codes,
// control codes included (1 is the smiling face, 24 the up arrow, 127 the house).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

// The Unicode code point of the glyph for a code page 437 code.
char32_t Cp437ToUnicode(std::uint8_t code);
// The glyphs of a code page 437 string, as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// The code page 437 code for a code point; `fallback` when there is none.
std::uint8_t UnicodeToCp437(char32_t code_point, std::uint8_t fallback = '?');
// A UTF-8 string turned into code page 437 codes; `fallback` stands for a character the
// code page lacks and for each byte of broken UTF-8.
std::string Utf8ToCp437(std::string_view utf8, std::uint8_t fallback = '?');
// A plain ASCII stand-in for a code, for terminals that can't show Unicode.
char Cp437ToAscii(std::uint8_t code);

}  // namespace quillory

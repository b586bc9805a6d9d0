/*
 * Converts between UTF-8 bytes and code points one character at a time, keeping no state between
 * calls. Decoding takes the length from the lead byte, gathers six bits from each later byte, and
 * range-checks the finished value. The validity check walks a text by the lengths the decoder
 * reports.
 */
#include "text/utf8.h"

namespace quillory {

Utf8Sequence DecodeUtf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {Utf8Status::kCharacter, 1, lead};
  // C0 and C1 could only begin overlong forms of ASCII; F5..FF values past U+10FFFF.
  const std::size_t length = lead >= 0xF5   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC2 ? 2
                                            : 0;
  if (length == 0) return {Utf8Status::kBroken, 1};
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
  // starts as 2, becomes 0x82, then 0x20AC.
  char32_t character = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // Tested before the byte is read, so a cut-off text is never indexed past its end.
    if (i == bytes.size()) return {Utf8Status::kIncomplete, i};
    if ((byte(i) & 0xC0u) != 0x80u) return {Utf8Status::kBroken, i};
    character = (character << 6) | (byte(i) & 0x3Fu);
  }
  // Indexed by length: E0 9F BF decodes to 0x7FF, below 0x800, so it is refused as overlong.
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = character >= kSmallest[length] && character <= 0x10FFFF &&
                     (character < 0xD800 || character > 0xDFFF);
  if (!valid) return {Utf8Status::kBroken, length};
  return {Utf8Status::kCharacter, length, character};
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    // ASCII needs no decoding, and most of a text is ASCII.
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(text);
    // A character cut off at the end fails too.
    if (sequence.status != Utf8Status::kCharacter) return false;
    text.remove_prefix(sequence.length);
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t character) {
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (character < 0x80) {
    put(character);
  } else if (character < 0x800) {
    put(0xC0 | (character >> 6));
    put(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    put(0xE0 | (character >> 12));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  } else {
    // U+1F600 becomes F0 9F 98 80.
    put(0xF0 | (character >> 18));
    put(0x80 | ((character >> 12) & 0x3F));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  }
}

}  // namespace quillory

// UTF-8, strictly: the one decoder of the program (the key parser, the user's cookie files
// and the code page 437 conversion all read UTF-8 through it) and its encoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory {

// What the bytes at the start of a text hold.
enum class Utf8Status {
  kCharacter,   // one character of `length` bytes
  kBroken,      // no character: the first `length` bytes are to be dropped
  kIncomplete,  // the start of a character cut off by the end of the text (all `length`
                // bytes of it); more bytes may complete it
};

struct Utf8Sequence {
  Utf8Status status;
  std::size_t length;      // 1..4, never 0 for a text that is not empty
  char32_t character = 0;  // for kCharacter
};

// Reads the character at the start of `bytes` (not empty). Only the shortest form of a code
// point up to U+10FFFF that is no surrogate counts: an overlong form, a surrogate, a value
// past U+10FFFF, a byte that cannot begin a character (80..C1, F5..FF) are broken. A broken
// sequence covers the bytes read before the one that broke it off (which may begin the next
// character), or the whole sequence when all its bytes came and its value is refused.
Utf8Sequence DecodeUtf8(std::string_view bytes);

// True when all of `text` is UTF-8 by DecodeUtf8's rules.
bool IsUtf8(std::string_view text);

// Appends the UTF-8 form of `character` (at most U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace quillory

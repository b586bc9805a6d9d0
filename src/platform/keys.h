// Keys as the program reads them, one type from the platform up: a character key with its
// code page 437 code, or an extended key with its PC scan code.
#pragma once

#include <cstdint>

namespace quillory::keys {

// The byte a PC gives before an extended key's scan code, as the fuzz targets' inputs spell
// keys.
inline constexpr std::uint8_t kExtendedPrefix = 0;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;

// Scan codes of extended keys.
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1..F10 are 104..113

}  // namespace quillory::keys

namespace quillory {

// One key as ReadKeyCode reads it: a character, or an extended key and its scan code. The
// two share codes (Home's scan code 71 is the code of "G"), so a code alone never tells
// which key it was.
struct KeyCode {
  std::uint8_t code = 0;
  bool extended = false;

  // The character key `c` (never an extended key with that scan code).
  constexpr bool IsChar(std::uint8_t c) const { return !extended && code == c; }
  // The extended key with scan code `scan`.
  constexpr bool IsScan(std::uint8_t scan) const { return extended && code == scan; }
  friend constexpr bool operator==(KeyCode, KeyCode) = default;
};

// The character key `c`, and the extended key with scan code `scan`.
constexpr KeyCode CharKey(std::uint8_t c) {
  return {c, false};
}
constexpr KeyCode ScanKey(std::uint8_t scan) {
  return {scan, true};
}

}  // namespace quillory

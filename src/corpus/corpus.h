// The collection: seven Volumes of stored text, each with a VolumeIndex, and a Dictionary
// that expands the compressed bytes; the global numbering of entries, the ten sections,
// and LoadEntry, which decodes one entry into EntryLines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "corpus/shape.h"
#include "text/text.h"

namespace quillory {

inline constexpr int kMaxEntryLines = 25;
inline constexpr int kMaxLineLength = 80;
inline constexpr std::size_t kVolumeIndexBytes = 2256;
inline constexpr std::size_t kMaxVolumeBytes = 65536;
inline constexpr int kMaxVolumeEntries = 1100;
inline constexpr int kDictionaryFirstCode = 127;
inline constexpr int kDictionaryCodes = 128;              // codes 127..254
inline constexpr std::size_t kDictionaryRecordBytes = 6;  // a length byte and 5 characters

// Stored bytes with a meaning of their own.
inline constexpr std::uint8_t kTerminator = 125;   // '}' closes an entry
inline constexpr std::uint8_t kSectionMark = 126;  // '~' opens the first entry of a section

// Offsets inside a VolumeIndex block (16-bit words, little-endian).
inline constexpr std::size_t kEntryCountOffset = 0;
inline constexpr std::size_t kEntryOffsetsOffset = 2;
inline constexpr std::size_t kSectionStartCountOffset = 2202;
inline constexpr std::size_t kSectionStartsOffset = 2203;

// The constant blocks of one collection, compiled in or built by a test.
struct CorpusData {
  std::array<std::span<const std::uint8_t>, kVolumeCount> volumes;  // stored text
  std::array<std::span<const std::uint8_t>, kVolumeCount> indexes;  // kVolumeIndexBytes each
  std::span<const std::uint8_t> dictionary;  // kDictionaryCodes records of 6 bytes
};

// What each stored code expands to, derived from the Dictionary so that decoding copies
// a fixed number of bytes per code. AttachCorpus builds it from the Dictionary as it
// stands then.
struct DecodeTable {
  static constexpr std::size_t kWidth = 8;
  static constexpr std::uint8_t kEnds = 255;  // the length of a CR and of the terminator
  std::array<std::array<char, kWidth>, 256> chars{};
  std::array<std::array<char, kWidth>, 256> upper_chars{};  // chars with a..z as A..Z
  std::array<std::uint8_t, 256> lengths{};
};

// Lines 1..25 of a decoded entry (index 0 unused).
using EntryLineArray = std::array<LineString, kMaxEntryLines + 1>;

// An entry as the search reads it: lines 1..LineCount back to back in `chars`, each
// followed by the separator. Line l stands at chars[starts[l]] and is
// starts[l + 1] - starts[l] - 1 characters long.
struct JoinedEntry {
  static constexpr std::size_t kRoom = kMaxEntryLines * (kMaxLineLength + 1);
  // How many codes the decoding expands before it looks at the line's length: past a line's
  // 80 characters it may write this many widest expansions, into kSlack beyond kRoom.
  static constexpr std::size_t kCodesPerLengthTest = 64;
  static constexpr std::size_t kSlack = (kCodesPerLengthTest + 1) * DecodeTable::kWidth;
  std::array<char, kRoom + kSlack> chars;
  std::array<std::uint16_t, kMaxEntryLines + 2> starts;  // [1..LineCount + 1]
  std::uint8_t LineCount;
  char separator;
  // Line l (1..LineCount) without its separator.
  std::string_view Line(int l) const {
    return {chars.data() + starts[l], static_cast<std::size_t>(starts[l + 1] - starts[l] - 1)};
  }
};

// Up to kEntries entries as the search reads them, back to back: entry e (0-based) has its
// lines l = 1..first_line[e + 1] - first_line[e] at chars[starts[first_line[e] + l - 1]],
// each followed by the separator; starts[first_line[count]] is where the next would begin.
struct JoinedEntries {
  static constexpr int kEntries = 10;
  std::array<char, kEntries * JoinedEntry::kRoom + JoinedEntry::kSlack> chars;
  std::array<std::uint16_t, kEntries * kMaxEntryLines + 2> starts;  // [1..]
  std::array<std::uint16_t, kEntries + 1> first_line;
  int count;
  // Empties it.
  void Clear() {
    count = 0;
    first_line[0] = 1;
    starts[1] = 0;
  }
  // The text of all the entries, separators included.
  std::string_view Text() const { return {chars.data(), starts[first_line[count]]}; }
};

struct CorpusState {
  const CorpusData* data = nullptr;
  DecodeTable decode_table;
  // The decoded entry: lines 1..LineCount (index 0 unused).
  EntryLineArray EntryLines{};
  std::uint8_t LineCount = 1;
  // VolumeBounds[v] = entries in Volumes 1..v; [0] = 0 and [7] = TotalEntries.
  std::array<std::uint16_t, kVolumeCount + 1> VolumeBounds{};
  std::uint16_t TotalEntries = 0;
  // SectionTable[1..10]: the first EntryNumber of each section (index 0 unused).
  std::array<std::uint16_t, kSectionCount + 1> SectionTable{};
  std::array<TitleString, kSectionCount + 1> SectionTitles{};
};

struct EntryLocation {
  int volume;           // 1..7
  std::uint16_t local;  // 1-based entry number inside the Volume
};

// The EntryCount word of Volume v's index (v = 1..7).
std::uint16_t VolumeEntryCount(const CorpusData& data, int v);
// SectionStartCount of Volume v, and its j-th SectionStart (j = 1..count).
std::uint8_t SectionStartCount(const CorpusData& data, int v);
std::uint16_t SectionStart(const CorpusData& data, int v, int j);
// Byte offset of local entry k in Volume v's text.
std::uint16_t EntryOffset(const CorpusData& data, int v, int k);

// Points `corpus` at `data` and derives what start-up needs from it, in this order:
// VolumeBounds, SectionTable, TotalEntries and the decode table.
void AttachCorpus(CorpusState& corpus, const CorpusData& data);

// The numbering steps AttachCorpus takes, in its order; they leave the decode table alone.
// Fills VolumeBounds[1..6] (and [0]).
void ComputeVolumeBounds(CorpusState& corpus);
// Fills SectionTable from the Volumes' section starts; needs VolumeBounds.
void BuildSectionTable(CorpusState& corpus);
// TotalEntries and VolumeBounds[7]: the sum of the seven EntryCounts.
void ComputeTotalEntries(CorpusState& corpus);

// The Volume and local number of EntryNumber n (1 <= n <= TotalEntries; not checked).
EntryLocation LocateEntry(const CorpusState& corpus, std::uint16_t n);
// Empties all 25 lines; LineCount 1.
void ClearEntryLines(CorpusState& corpus);
// Decodes entry n into EntryLines and LineCount in one pass, with no allocation, through the
// decode table of AttachCorpus. A broken collection never makes it write outside EntryLines
// or read past its Volume.
void LoadEntry(CorpusState& corpus, std::uint16_t n);
// Decodes entry n as LoadEntry does but with a..z turned into A..Z, into `entry`, each
// line followed by `separator`; EntryLines is not touched. The search reads every entry
// this way.
void LoadEntryUpperCase(const CorpusState& corpus, std::uint16_t n, char separator,
                        JoinedEntry& entry);
// The same, after the entries `entries` holds; false, with nothing added, when it is full.
bool AppendEntryUpperCase(const CorpusState& corpus, std::uint16_t n, char separator,
                          JoinedEntries& entries);

// Section 1..10 that holds `entry`, and that section's first and last EntryNumber.
int SectionOfEntry(const CorpusState& corpus, std::uint16_t entry);
std::uint16_t SectionFirstEntry(const CorpusState& corpus, std::uint16_t entry);
std::uint16_t SectionLastEntry(const CorpusState& corpus, std::uint16_t entry);

// The lines of the decoded entry as shown on the page, for the shell and the clipboard: UTF-8, the
// entry's own indentation, no trailing spaces, no empty lines before the first or after the last
// text, each line ending with LF.
std::string EntryText(const CorpusState& corpus);
// The number of characters of EntryText, each line end counting as one, as fortune counts a
// cookie's length for its short and long texts.
std::size_t EntryLength(const CorpusState& corpus);

}  // namespace quillory

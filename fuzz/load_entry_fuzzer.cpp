// LoadEntry, and the search's LoadEntryUpperCase, on arbitrary stored bytes: whatever a
// Volume, its VolumeIndex and the Dictionary hold, decoding stays inside the lines it fills
// (AddressSanitizer catches a write past the state or a read past the Volume; the checks
// below catch a write into the state's other tables), and gives the lines a plain
// byte-by-byte decoder gives.
//
// Input layout:
//   bytes 0..1  EntryCount of every Volume (little-endian, any value)
//   byte 2      D: how many Dictionary records follow; the other records are empty strings
//   byte 3      M: how many EntryOffsets follow; the other offsets are 0
//   then D records of 6 bytes (a length byte and 5 characters, all arbitrary), M offsets of
//   2 bytes (little-endian, any value), and the rest is the Volume text. All seven Volumes
//   share that text and index, so the numbering runs over every Volume.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "corpus/corpus.h"

namespace quillory {
namespace {

constexpr std::size_t kDictionaryBytes = kDictionaryCodes * kDictionaryRecordBytes;

[[noreturn]] void Fail(const char* what, std::uint16_t entry) {
  std::fprintf(stderr, "LoadEntry(%u): %s\n", entry, what);
  std::abort();
}

// The entry's lines by the stored format's rules, one byte at a time: stop at '}' or the
// Volume's end; CR ends a line (a 25th CR ends the entry on line 25); LF, '~' and the
// ignored control codes store nothing; TAB is eight spaces; 127..254 expand through the
// Dictionary (at most the 5 characters a record holds); every other byte is itself. Each
// line keeps its first 80 characters.
std::vector<std::string> PlainDecode(std::span<const std::uint8_t> text, std::size_t start,
                                     std::span<const std::uint8_t> dictionary) {
  std::vector<std::string> lines(1);
  for (std::size_t p = start; p < text.size() && text[p] != kTerminator; ++p) {
    const std::uint8_t b = text[p];
    if (b == 13 && lines.size() == kMaxEntryLines) break;
    switch (b) {
      case 13:
        lines.emplace_back();
        break;
      case 10:
      case kSectionMark:
      case 3:
      case 4:
      case 5:
      case 6:
      case 16:
      case 17:
        break;
      case 9:
        lines.back() += "        ";
        break;
      default:
        if (b >= 127 && b <= 254) {
          const std::size_t record = (b - 127u) * kDictionaryRecordBytes;
          const std::size_t length = std::min<std::size_t>(dictionary[record], 5);
          lines.back().append(reinterpret_cast<const char*>(&dictionary[record + 1]), length);
        } else {
          lines.back() += static_cast<char>(b);
        }
    }
  }
  for (std::string& line : lines) line.resize(std::min<std::size_t>(line.size(), 80));
  return lines;
}

struct Tables {
  std::array<std::uint16_t, kVolumeCount + 1> volume_bounds;
  std::uint16_t total;
  std::array<std::uint16_t, kSectionCount + 1> section_table;
  std::array<TitleString, kSectionCount + 1> section_titles;
  const CorpusData* data;
  std::array<std::array<char, DecodeTable::kWidth>, 256> chars;
  std::array<std::array<char, DecodeTable::kWidth>, 256> upper_chars;
  std::array<std::uint8_t, 256> lengths;
  friend bool operator==(const Tables&, const Tables&) = default;
};

Tables TablesOf(const CorpusState& corpus) {
  const DecodeTable& table = corpus.decode_table;
  return {corpus.VolumeBounds, corpus.TotalEntries, corpus.SectionTable, corpus.SectionTitles,
          corpus.data,         table.chars,         table.upper_chars,   table.lengths};
}

void CheckEntry(CorpusState& corpus, std::uint16_t n, const Tables& before) {
  LoadEntry(corpus, n);
  if (!(TablesOf(corpus) == before)) Fail("changed state outside EntryLines", n);
  if (corpus.LineCount < 1 || corpus.LineCount > kMaxEntryLines) Fail("LineCount out of range", n);
  if (!corpus.EntryLines[0].empty()) Fail("wrote line 0", n);
  for (int l = 1; l <= kMaxEntryLines; ++l) {
    const LineString& line = corpus.EntryLines[l];
    if (line.size() > static_cast<std::size_t>(kMaxLineLength)) Fail("line over 80", n);
    if (l > corpus.LineCount && !line.empty()) Fail("line past LineCount not empty", n);
  }
  const EntryLocation at = LocateEntry(corpus, n);
  const std::vector<std::string> expected =
      PlainDecode(corpus.data->volumes[at.volume - 1],
                  EntryOffset(*corpus.data, at.volume, at.local), corpus.data->dictionary);
  if (expected.size() != corpus.LineCount) Fail("LineCount differs from a plain decode", n);
  for (std::size_t l = 0; l < expected.size(); ++l) {
    if (corpus.EntryLines[l + 1].view() != expected[l]) Fail("line differs from a plain decode", n);
  }

  // The search's decoder, into a joined entry of its own on the heap (so that a write past it
  // is caught): the same lines upper-cased, each followed by the separator.
  constexpr char kSeparator = '\n';
  auto joined = std::make_unique<JoinedEntry>();
  LoadEntryUpperCase(corpus, n, kSeparator, *joined);
  if (!(TablesOf(corpus) == before)) Fail("the upper-case decode changed the state", n);
  if (joined->LineCount != expected.size()) Fail("the upper-case decode counts other lines", n);
  if (joined->starts[1] != 0) Fail("the joined entry does not start at its beginning", n);
  for (std::size_t l = 1; l <= joined->LineCount; ++l) {
    std::string want = expected[l - 1];
    for (char& c : want) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (joined->starts[l + 1] <= joined->starts[l] || joined->starts[l + 1] > JoinedEntry::kRoom ||
        joined->chars[joined->starts[l + 1] - 1] != kSeparator) {
      Fail("a joined line is not closed by the separator", n);
    }
    if (joined->Line(static_cast<int>(l)) != want) Fail("the upper-case decode differs", n);
  }
}

}  // namespace
}  // namespace quillory

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  if (size < 4) return 0;
  std::size_t records = std::min<std::size_t>(data[2], kDictionaryCodes);
  std::size_t offsets = data[3];
  std::size_t at = 4;

  // Each block in a buffer of exactly its size, so that AddressSanitizer sees any read past it.
  std::vector<std::uint8_t> dictionary(kDictionaryBytes, 0);
  records = std::min(records, (size - at) / kDictionaryRecordBytes);
  std::copy_n(data + at, records * kDictionaryRecordBytes, dictionary.begin());
  at += records * kDictionaryRecordBytes;

  std::vector<std::uint8_t> index(kVolumeIndexBytes, 0);
  index[kEntryCountOffset] = data[0];
  index[kEntryCountOffset + 1] = data[1];
  offsets = std::min(offsets, (size - at) / 2);
  std::copy_n(data + at, offsets * 2, index.begin() + kEntryOffsetsOffset);
  at += offsets * 2;

  const std::size_t text_size = std::min(size - at, kMaxVolumeBytes);
  const std::vector<std::uint8_t> text(data + at, data + at + text_size);

  CorpusData blocks;
  for (int v = 0; v < kVolumeCount; ++v) {
    blocks.volumes[v] = text;
    blocks.indexes[v] = index;
  }
  blocks.dictionary = dictionary;

  // On the heap, so that a write past the whole state is caught too.
  auto corpus = std::make_unique<CorpusState>();
  AttachCorpus(*corpus, blocks);
  const std::uint16_t total = corpus->TotalEntries;
  if (total == 0) return 0;
  // From here on nothing but the lines may change.
  const Tables before = TablesOf(*corpus);

  // Every entry the index tells apart (those past the given offsets start at offset 0, as
  // the first does), and the entries on both sides of every Volume boundary.
  const std::uint16_t distinct =
      static_cast<std::uint16_t>(std::min<std::size_t>(total, offsets + 1));
  for (std::uint16_t n = 1; n <= distinct; ++n) CheckEntry(*corpus, n, before);
  for (int v = 1; v <= kVolumeCount; ++v) {
    for (const int n : {corpus->VolumeBounds[v] + 0, corpus->VolumeBounds[v] + 1}) {
      if (n >= 1 && n <= total) CheckEntry(*corpus, static_cast<std::uint16_t>(n), before);
    }
  }
  return 0;
}

#include "corpus/corpus.h"

#include <algorithm>
#include <cstring>

#include "text/cp437.h"

namespace quillory {

namespace {

// A little-endian word of an index block; 0 where the block is too short, so that a broken
// index can never make a read leave its span.
std::uint16_t IndexWord(std::span<const std::uint8_t> index, std::size_t offset) {
  if (offset + 1 >= index.size()) return 0;
  return static_cast<std::uint16_t>(index[offset] | (index[offset + 1] << 8));
}

// LocateEntry and EntryOffset, defined here so that the search's decode has them inline.
EntryLocation Locate(const CorpusState& corpus, std::uint16_t n) {
  for (int v = 1; v < kVolumeCount; ++v) {
    if (n <= corpus.VolumeBounds[v]) {
      return {v, static_cast<std::uint16_t>(n - corpus.VolumeBounds[v - 1])};
    }
  }
  return {kVolumeCount, static_cast<std::uint16_t>(n - corpus.VolumeBounds[kVolumeCount - 1])};
}
std::uint16_t OffsetOf(const CorpusData& data, int v, int k) {
  return IndexWord(data.indexes[v - 1], kEntryOffsetsOffset + 2 * static_cast<std::size_t>(k - 1));
}

// How many characters each code expands to: the Dictionary's codes their strings, a TAB
// eight spaces, the codes that store nothing none, every other code itself; a CR and the
// terminator are marked kEnds.
void BuildExpansions(CorpusState& corpus) {
  DecodeTable& table = corpus.decode_table;
  const std::span<const std::uint8_t> dictionary = corpus.data->dictionary;
  for (int b = 0; b < 256; ++b) {
    auto& chars = table.chars[static_cast<std::size_t>(b)];
    std::uint8_t& length = table.lengths[static_cast<std::size_t>(b)];
    chars.fill(' ');
    length = 1;
    chars[0] = static_cast<char>(b);
    if (b == '\r' || b == kTerminator) {
      length = DecodeTable::kEnds;
    } else if (b == 10 || b == kSectionMark || b == 3 || b == 4 || b == 5 || b == 6 || b == 16 ||
               b == 17) {
      length = 0;
    } else if (b == '\t') {
      chars[0] = ' ';
      length = 8;
    } else if (b >= kDictionaryFirstCode && b < kDictionaryFirstCode + kDictionaryCodes) {
      const std::size_t record =
          static_cast<std::size_t>(b - kDictionaryFirstCode) * kDictionaryRecordBytes;
      length = 0;
      if (record + kDictionaryRecordBytes <= dictionary.size()) {
        length = std::min<std::uint8_t>(dictionary[record], 5);
        std::copy_n(&dictionary[record + 1], length, chars.begin());
      }
    }
  }
  for (std::size_t b = 0; b < 256; ++b) {
    for (std::size_t i = 0; i < DecodeTable::kWidth; ++i) {
      table.upper_chars[b][i] =
          static_cast<char>(UpperCaseChar(static_cast<std::uint8_t>(table.chars[b][i])));
    }
  }
}

// Where DecodeLines writes: Begin(l) gives room for the 80 characters of line l, End(l,
// length) closes it.
struct EntryLinesSink {
  EntryLineArray& lines;
  char* Begin(std::uint8_t l) { return lines[l].data(); }
  void End(std::uint8_t l, std::size_t length) { lines[l].set_size(length); }
};

// Decodes entry n through `chars` (one of the decode table's expansions) straight into
// the sink's lines 1.. and returns the number of the last line. Only lines 1..that number
// are written, and only inside their 80 characters.
template <class Sink>
std::uint8_t DecodeLines(const CorpusState& corpus,
                         const std::array<std::array<char, DecodeTable::kWidth>, 256>& chars,
                         std::uint16_t n, Sink sink) {
  const DecodeTable& table = corpus.decode_table;
  const EntryLocation at = LocateEntry(corpus, n);
  const CorpusData& data = *corpus.data;
  const std::span<const std::uint8_t> text = data.volumes[at.volume - 1];
  std::uint8_t count = 1;
  char* out = sink.Begin(1);
  std::size_t length = 0;
  // The Volume's end stands in for a missing terminator.
  const std::uint8_t* end = text.data() + text.size();
  const std::size_t offset = EntryOffset(data, at.volume, at.local);
  for (const std::uint8_t* p = text.data() + std::min(offset, text.size()); p < end; ++p) {
    const std::uint8_t b = *p;
    const std::size_t stored = table.lengths[b];
    // One test per code for the two bytes that end something (a CR or the terminator).
    if (stored == DecodeTable::kEnds) [[unlikely]] {
      if (b == kTerminator) break;
      sink.End(count, length);
      // A 25th line break has nowhere to go: the entry ends on line 25.
      if (count == kMaxEntryLines) return count;
      ++count;
      out = sink.Begin(count);
      length = 0;
      continue;
    }
    // Far from the line's end every code copies its whole padded expansion and only the
    // length tells how much of it counts: the search decodes every entry, and copying a
    // variable number of bytes per code would dominate its time.
    if (length <= kMaxLineLength - DecodeTable::kWidth) [[likely]] {
      std::memcpy(out + length, chars[b].data(), DecodeTable::kWidth);
      length += stored;
    } else {
      const std::size_t kept = std::min(stored, kMaxLineLength - length);
      std::memcpy(out + length, chars[b].data(), kept);
      length += kept;
    }
  }
  sink.End(count, length);
  return count;
}

}  // namespace

std::uint16_t VolumeEntryCount(const CorpusData& data, int v) {
  return IndexWord(data.indexes[v - 1], kEntryCountOffset);
}

std::uint8_t SectionStartCount(const CorpusData& data, int v) {
  const auto& index = data.indexes[v - 1];
  return kSectionStartCountOffset < index.size() ? index[kSectionStartCountOffset] : 0;
}

std::uint16_t SectionStart(const CorpusData& data, int v, int j) {
  return IndexWord(data.indexes[v - 1], kSectionStartsOffset + 2 * static_cast<std::size_t>(j - 1));
}

std::uint16_t EntryOffset(const CorpusData& data, int v, int k) {
  return OffsetOf(data, v, k);
}

void AttachCorpus(CorpusState& corpus, const CorpusData& data) {
  corpus.data = &data;
  ComputeVolumeBounds(corpus);
  BuildSectionTable(corpus);
  ComputeTotalEntries(corpus);
  BuildExpansions(corpus);
}

void ComputeVolumeBounds(CorpusState& corpus) {
  corpus.VolumeBounds[0] = 0;
  for (int v = 1; v < kVolumeCount; ++v) {
    corpus.VolumeBounds[v] =
        static_cast<std::uint16_t>(corpus.VolumeBounds[v - 1] + VolumeEntryCount(*corpus.data, v));
  }
}

void BuildSectionTable(CorpusState& corpus) {
  int s = 0;
  for (int v = 1; v <= kVolumeCount; ++v) {
    const int count = SectionStartCount(*corpus.data, v);
    for (int j = 1; j <= count; ++j) {
      // A collection with more than ten starts keeps the first ten rather than overrun.
      if (s == kSectionCount) return;
      ++s;
      corpus.SectionTable[s] =
          static_cast<std::uint16_t>(SectionStart(*corpus.data, v, j) + corpus.VolumeBounds[v - 1]);
    }
  }
}

void ComputeTotalEntries(CorpusState& corpus) {
  std::uint16_t total = 0;
  for (int v = 1; v <= kVolumeCount; ++v) {
    total = static_cast<std::uint16_t>(total + VolumeEntryCount(*corpus.data, v));
  }
  corpus.TotalEntries = total;
  corpus.VolumeBounds[kVolumeCount] = total;
}

EntryLocation LocateEntry(const CorpusState& corpus, std::uint16_t n) {
  return Locate(corpus, n);
}

void ClearEntryLines(CorpusState& corpus) {
  for (auto& line : corpus.EntryLines) line.clear();
  corpus.LineCount = 1;
}

void LoadEntry(CorpusState& corpus, std::uint16_t n) {
  ClearEntryLines(corpus);
  corpus.LineCount =
      DecodeLines(corpus, corpus.decode_table.chars, n, EntryLinesSink{corpus.EntryLines});
}

namespace {

// Decodes entry n upper-cased at chars[from]: its lines one after another, each followed by
// `separator`, line l starting at starts[l] (l = 1..the count returned) and starts[count + 1]
// just past the last separator. As DecodeLines, but the search decodes every entry, so the
// loop over the codes tests no line length: it expands up to kCodesPerLengthTest codes at a
// time into the room `chars` has beyond the lines (JoinedEntry::kSlack), and then cuts the
// line to its 80 characters, which those codes wrote as DecodeLines would.
std::uint8_t DecodeUpperCase(const CorpusState& corpus, std::uint16_t n, char separator,
                             char* chars, std::size_t from, std::uint16_t* starts) {
  const DecodeTable& table = corpus.decode_table;
  // The entry's place is looked up inline: a call per entry is a share of the search.
  const EntryLocation at = Locate(corpus, n);
  const CorpusData& data = *corpus.data;
  const std::span<const std::uint8_t> text = data.volumes[at.volume - 1];
  const std::uint8_t* p =
      text.data() + std::min<std::size_t>(OffsetOf(data, at.volume, at.local), text.size());
  const std::uint8_t* const end = text.data() + text.size();  // stands in for a terminator
  std::uint8_t count = 1;
  std::size_t start = from;
  std::size_t length = 0;
  char* out = chars + from;
  const auto end_line = [&] {
    out[length] = separator;
    start += length + 1;
    starts[count + 1] = static_cast<std::uint16_t>(start);
  };
  starts[1] = static_cast<std::uint16_t>(from);
  while (p < end) {
    const std::uint8_t* const stop = p + std::min<std::size_t>(static_cast<std::size_t>(end - p),
                                                               JoinedEntry::kCodesPerLengthTest);
    for (; p < stop; ++p) {
      const std::uint8_t b = *p;
      const std::size_t stored = table.lengths[b];
      if (stored == DecodeTable::kEnds) [[unlikely]]
        break;
      std::memcpy(out + length, table.upper_chars[b].data(), DecodeTable::kWidth);
      length += stored;
    }
    length = std::min<std::size_t>(length, kMaxLineLength);
    if (p == stop) continue;
    // A CR or the terminator.
    end_line();
    // A 25th line break has nowhere to go: the entry ends on line 25.
    if (*p == kTerminator || count == kMaxEntryLines) return count;
    ++count;
    ++p;
    out = chars + start;
    length = 0;
  }
  end_line();
  return count;
}

}  // namespace

void LoadEntryUpperCase(const CorpusState& corpus, std::uint16_t n, char separator,
                        JoinedEntry& entry) {
  entry.separator = separator;
  entry.LineCount =
      DecodeUpperCase(corpus, n, separator, entry.chars.data(), 0, entry.starts.data());
}

bool AppendEntryUpperCase(const CorpusState& corpus, std::uint16_t n, char separator,
                          JoinedEntries& entries) {
  if (entries.count == JoinedEntries::kEntries) return false;
  const std::size_t first = entries.first_line[entries.count];
  const std::uint8_t lines = DecodeUpperCase(corpus, n, separator, entries.chars.data(),
                                             entries.starts[first], &entries.starts[first - 1]);
  ++entries.count;
  entries.first_line[entries.count] = static_cast<std::uint16_t>(first + lines);
  return true;
}

int SectionOfEntry(const CorpusState& corpus, std::uint16_t entry) {
  for (int i = 1; i < kSectionCount; ++i) {
    if (corpus.SectionTable[i + 1] > entry) return i;
  }
  return kSectionCount;
}

std::uint16_t SectionFirstEntry(const CorpusState& corpus, std::uint16_t entry) {
  for (int i = 1; i < kSectionCount; ++i) {
    if (corpus.SectionTable[i] <= entry && entry < corpus.SectionTable[i + 1]) {
      return corpus.SectionTable[i];
    }
  }
  return corpus.SectionTable[kSectionCount];
}

std::uint16_t SectionLastEntry(const CorpusState& corpus, std::uint16_t entry) {
  for (int i = 1; i < kSectionCount; ++i) {
    if (corpus.SectionTable[i + 1] > entry) {
      return static_cast<std::uint16_t>(corpus.SectionTable[i + 1] - 1);
    }
  }
  return corpus.TotalEntries;
}

namespace {

std::string_view TrimRight(std::string_view line, std::string_view blanks = " ") {
  while (!line.empty() && blanks.find(line.back()) != std::string_view::npos) {
    line.remove_suffix(1);
  }
  return line;
}

// Lines first..last of the decoded entry hold its text: the empty lines around it are left
// out.
struct TextLines {
  int first;
  int last;
};

TextLines EntryTextLines(const CorpusState& corpus) {
  auto blank = [&](int i) {
    return TrimRight(corpus.EntryLines[static_cast<std::size_t>(i)].view()).empty();
  };
  TextLines lines{1, corpus.LineCount};
  while (lines.first <= lines.last && blank(lines.first)) ++lines.first;
  while (lines.last >= lines.first && blank(lines.last)) --lines.last;
  return lines;
}

}  // namespace

std::string EntryText(const CorpusState& corpus) {
  const TextLines lines = EntryTextLines(corpus);
  std::string out;
  for (int i = lines.first; i <= lines.last; ++i) {
    out += Cp437ToUtf8(TrimRight(corpus.EntryLines[static_cast<std::size_t>(i)].view()));
    out += '\n';
  }
  return out;
}

std::size_t EntryLength(const CorpusState& corpus) {
  const TextLines lines = EntryTextLines(corpus);
  std::size_t length = 0;
  for (int i = lines.first; i <= lines.last; ++i) {
    length += TrimRight(corpus.EntryLines[static_cast<std::size_t>(i)].view()).size() + 1;
  }
  return length;
}

}  // namespace quillory

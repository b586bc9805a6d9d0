#include "tools/builder/volumes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string_view>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

// Calls `run` for each stretch a Dictionary string may cover and `byte` for the bytes
// between them (TAB, CR, LF, SectionMark).
template <typename Run, typename Byte>
void WalkEntry(const StoredEntry& e, Run run, Byte byte) {
  // Every entry opens with an empty line, the first of a Volume too, so that all pages
  // sit alike in their frames.
  byte('\r');
  byte('\n');
  const std::vector<std::string>& lines = *e.lines;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l == 0 && e.section_start) byte(kSectionMark);
    const std::string& line = lines[l];
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == '\t') {
        if (i > start) run(std::string_view(line).substr(start, i - start));
        if (i < line.size()) byte('\t');
        start = i + 1;
      }
    }
    byte('\r');
    byte('\n');
  }
}

void PutWord(std::vector<std::uint8_t>& block, std::size_t offset, std::uint16_t value) {
  block[offset] = static_cast<std::uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The lines LoadEntry should give for an entry.
std::vector<std::string> ExpectedLines(const StoredEntry& e) {
  std::vector<std::string> lines(1);
  for (const std::string& l : *e.lines) {
    std::string decoded;
    for (char ch : l) decoded += ch == '\t' ? std::string(8, ' ') : std::string(1, ch);
    lines.push_back(decoded);
  }
  lines.emplace_back();
  return lines;
}

void WriteArray(std::ostream& out, const std::string& name,
                const std::vector<std::uint8_t>& bytes) {
  out << "alignas(16) constexpr std::uint8_t " << name << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  out << "\n};\n\n";
}

}  // namespace

Segments CoverableText(const std::vector<StoredEntry>& entries) {
  Segments segments;
  for (const StoredEntry& e : entries) {
    WalkEntry(
        e,
        [&](std::string_view run) {
          segments.bytes.insert(segments.bytes.end(), run.begin(), run.end());
          segments.bytes.push_back(0);
        },
        [](std::uint8_t) {});
  }
  return segments;
}

Collection EncodeCollection(const std::vector<StoredEntry>& entries,
                            const std::array<int, kVolumeCount>& counts,
                            const std::vector<std::string>& dictionary) {
  if (static_cast<std::size_t>(std::accumulate(counts.begin(), counts.end(), 0)) !=
      entries.size()) {
    Fail("the Volumes' entry counts do not add up to the " + std::to_string(entries.size()) +
         " entries chosen");
  }
  const CodeTable codes = MakeCodeTable(dictionary);
  Collection collection;
  collection.dictionary = DictionaryBlock(dictionary);
  std::size_t e = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    Volume& volume = collection.volumes[v];
    volume.index.assign(kVolumeIndexBytes, 0);
    PutWord(volume.index, kEntryCountOffset, static_cast<std::uint16_t>(counts[v]));
    std::vector<int> section_starts;
    for (int k = 0; k < counts[v]; ++k, ++e) {
      if (volume.text.size() > 0xFFFF) {
        Fail("Volume " + std::to_string(v + 1) + " overflows 65,536 bytes at its entry " +
             std::to_string(k + 1));
      }
      PutWord(volume.index, kEntryOffsetsOffset + 2 * k,
              static_cast<std::uint16_t>(volume.text.size()));
      volume.entries.push_back(&entries[e]);
      if (entries[e].section_start) section_starts.push_back(k + 1);
      WalkEntry(
          entries[e],
          [&](std::string_view run) {
            volume.plain += run.size();
            EncodeRun(run, codes, volume.text);
          },
          [&](std::uint8_t b) {
            ++volume.plain;
            volume.text.push_back(b);
          });
      volume.text.push_back(kTerminator);
      ++volume.plain;
    }
    volume.index[kSectionStartCountOffset] = static_cast<std::uint8_t>(section_starts.size());
    for (std::size_t j = 0; j < section_starts.size(); ++j) {
      PutWord(volume.index, kSectionStartsOffset + 2 * j,
              static_cast<std::uint16_t>(section_starts[j]));
    }
  }
  return collection;
}

void Verify(const Collection& collection, const std::array<int, kSectionCount + 1>& section_table) {
  const auto& volumes = collection.volumes;
  CorpusData data;
  for (int v = 0; v < kVolumeCount; ++v) {
    data.volumes[v] = volumes[v].text;
    data.indexes[v] = volumes[v].index;
  }
  data.dictionary = collection.dictionary;
  CorpusState corpus;
  AttachCorpus(corpus, data);
  std::size_t total = 0;
  for (const Volume& volume : volumes) total += volume.entries.size();
  if (corpus.TotalEntries != total) Fail("TotalEntries is not " + std::to_string(total));
  for (int s = 1; s <= kSectionCount; ++s) {
    if (corpus.SectionTable[s] != section_table[s]) {
      Fail("SectionTable[" + std::to_string(s) + "] is " + std::to_string(corpus.SectionTable[s]) +
           ", not " + std::to_string(section_table[s]));
    }
  }
  int marks = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    if (volumes[v].text.size() > kMaxVolumeBytes) {
      Fail("Volume " + std::to_string(v + 1) + " takes " + std::to_string(volumes[v].text.size()) +
           " bytes, more than " + std::to_string(kMaxVolumeBytes));
    }
    marks +=
        static_cast<int>(std::count(volumes[v].text.begin(), volumes[v].text.end(), kSectionMark));
  }
  if (marks != kSectionCount) Fail(std::to_string(marks) + " SectionMarks instead of 10");
  std::uint16_t n = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    const Volume& volume = volumes[v];
    for (std::size_t k = 0; k < volume.entries.size(); ++k) {
      ++n;
      const EntryLocation at = LocateEntry(corpus, n);
      if (at.volume != v + 1 || at.local != k + 1) {
        Fail("entry " + std::to_string(n) + " is not located in Volume " + std::to_string(v + 1));
      }
      // Right after the CR LF that opens every entry.
      const std::size_t mark_at = EntryOffset(data, v + 1, static_cast<int>(k + 1)) + 2;
      if (volume.entries[k]->section_start != (volume.text[mark_at] == kSectionMark)) {
        Fail("the SectionMark of entry " + std::to_string(n) + " is misplaced");
      }
      LoadEntry(corpus, n);
      const std::vector<std::string> expected = ExpectedLines(*volume.entries[k]);
      if (corpus.LineCount != expected.size() || corpus.LineCount > kMaxTextLines + 2) {
        Fail("entry " + std::to_string(n) + " decodes to " + std::to_string(corpus.LineCount) +
             " lines instead of " + std::to_string(expected.size()));
      }
      for (std::size_t l = 0; l < expected.size(); ++l) {
        const auto& line = corpus.EntryLines[l + 1];
        if (line.view() != expected[l] || line.size() > static_cast<std::size_t>(kMaxColumns)) {
          Fail("entry " + std::to_string(n) + " line " + std::to_string(l + 1) +
               " decodes wrongly: \"" + line.str() + "\"");
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
          if (line[i] < 32 || line[i] > 126 || line[i] == '}' || line[i] == '~') {
            Fail("entry " + std::to_string(n) + " holds a character outside the limits");
          }
        }
      }
    }
  }
}

std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> block) {
  block.resize((block.size() + 15) / 16 * 16, 0);
  return block;
}

std::string GeneratedSource(const Collection& collection) {
  std::ostringstream source;
  source << "// Generated by the corpus builder from the book in texts/; do not edit.\n"
            "#include \"corpus/shipped_corpus.h\"\n\nnamespace quillory {\nnamespace {\n\n";
  for (int v = 0; v < kVolumeCount; ++v) {
    const std::string number = std::to_string(v + 1);
    WriteArray(source, "kVolume" + number, Padded(collection.volumes[v].text));
    WriteArray(source, "kIndex" + number, collection.volumes[v].index);
  }
  WriteArray(source, "kDictionary", collection.dictionary);
  source << "}  // namespace\n\nconst CorpusData& ShippedCorpus() {\n"
            "  static constexpr CorpusData kData{\n      {kVolume1, kVolume2, kVolume3, kVolume4, "
            "kVolume5, kVolume6, kVolume7},\n      {kIndex1, kIndex2, kIndex3, kIndex4, kIndex5, "
            "kIndex6, kIndex7},\n      kDictionary};\n  return kData;\n}\n\n}  // namespace "
            "quillory\n";
  return source.str();
}

std::string WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "cannot write " + path.string() + ": " + std::strerror(errno);
  // Buffered data reaches the disk only at the flush and the close: a full disk shows there.
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  const int write_error = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    return "cannot write " + path.string() + ": " + std::strerror(written ? errno : write_error);
  }
  return "";
}

bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      const std::string old{std::istreambuf_iterator<char>(in), {}};
      if (old == bytes) return false;
    }
  }
  // Through a temporary beside it, so that an interrupted build never leaves half a file.
  const std::filesystem::path temporary = path.string() + ".tmp";
  std::error_code ignored;
  if (const std::string error = WriteFile(temporary, bytes); !error.empty()) {
    std::filesystem::remove(temporary, ignored);
    Fail(error);
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    const std::string message = "cannot replace " + path.string() + ": " + error.message();
    std::filesystem::remove(temporary, ignored);
    Fail(message);
  }
  return true;
}

}  // namespace quillory::builder

// Verification and output: the chosen entries encoded into seven Volumes with their
// VolumeIndex blocks, checked by decoding every entry with LoadEntry, and written out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/dictionary.h"

namespace quillory::builder {

// One entry to store: its text lines and whether a section begins with it.
struct StoredEntry {
  const std::vector<std::string>* lines;
  bool section_start;
};

struct Volume {
  std::vector<std::uint8_t> text;   // through the last '}'
  std::vector<std::uint8_t> index;  // kVolumeIndexBytes
  std::size_t plain = 0;            // the same text without Dictionary codes
  std::vector<const StoredEntry*> entries;
};

struct Collection {
  std::array<Volume, kVolumeCount> volumes;
  std::vector<std::uint8_t> dictionary;  // the Dictionary block
};

// The stretches of `entries` that Dictionary strings may cover.
Segments CoverableText(const std::vector<StoredEntry>& entries);

// The entries in order, `counts[v]` to Volume v + 1, encoded with `dictionary`: every entry
// opens with CR LF, its lines each closed by CR LF and a SectionMark before the first
// character of a section's first entry, then the terminator.
Collection EncodeCollection(const std::vector<StoredEntry>& entries,
                            const std::array<int, kVolumeCount>& counts,
                            const std::vector<std::string>& dictionary);

// Fails unless the collection decodes, through the program's own numbering and LoadEntry,
// to the given entries with `section_table` (index 1..10) and within every limit.
void Verify(const Collection& collection, const std::array<int, kSectionCount + 1>& section_table);

// The C++ source that compiles the collection into the program.
std::string GeneratedSource(const Collection& collection);

// Writes `bytes` to `path`, through to its close; what went wrong, or empty.
std::string WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Writes `bytes` to `path` unless the file already holds exactly them (so that its time
// stamp, and what the build makes from it, stay as they are), through a temporary beside
// it; true when it wrote. Fails when a write, the close or the renaming fails.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes);

// The Volume text padded with zeros to a multiple of 16 bytes, as it is shipped.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> block);

}  // namespace quillory::builder

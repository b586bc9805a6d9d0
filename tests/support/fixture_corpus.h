// A small collection built inside a test, in the stored format, from plain entry texts.
// Each entry is given as its stored bytes between terminators; FixtureCorpus adds the
// separators ('}' lines) and builds the indexes, so a test says only what matters to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/corpus.h"

namespace quillory::test {

class FixtureCorpus {
 public:
  // volumes[v] holds the stored bytes of each entry of Volume v+1, as they stand between
  // the terminators (so every entry but the first of its Volume should begin with "\r\n",
  // and every entry should end with "\r\n"). section_starts[v] are the local entry numbers
  // at which sections begin in that Volume; they must add up to ten over all Volumes.
  // dictionary[i] is the string of code 127 + i (empty strings are allowed).
  FixtureCorpus(const std::array<std::vector<std::string>, kVolumeCount>& volumes,
                const std::array<std::vector<std::uint16_t>, kVolumeCount>& section_starts,
                const std::vector<std::string>& dictionary = {});

  // A collection whose Volume 1 holds the given entries (each a list of text lines; the
  // usual CR LF framing is added), Volumes 2..7 one short entry each ("Volume 2 entry 1."
  // and so on), and the ten sections starting at local entries 1..10 of Volume 1, each of
  // those ten opened by a SectionMark; given fewer than ten, entry k up to the tenth is one
  // line holding k ("7").
  static FixtureCorpus Simple(std::vector<std::vector<std::string>> entry_lines);

  // Copies point into their own bytes.
  FixtureCorpus(const FixtureCorpus& other);
  FixtureCorpus& operator=(const FixtureCorpus& other);

  const CorpusData& data() const { return data_; }
  // A CorpusState attached to this collection (AttachCorpus), with the section titles.
  CorpusState State() const;

  // Raw access for tests of broken collections.
  std::array<std::vector<std::uint8_t>, kVolumeCount> volume_bytes;
  std::array<std::vector<std::uint8_t>, kVolumeCount> index_bytes;
  std::vector<std::uint8_t> dictionary_bytes;
  // Rebuilds data() after a test changed the raw bytes.
  void Refresh();

 private:
  CorpusData data_;
};

}  // namespace quillory::test

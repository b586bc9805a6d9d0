// The book as the tests read it: each section's texts as its file in texts/ writes them, and
// where each text drawn from the fortune files came from (texts/provenance.tsv).
#pragma once

#include <string>
#include <vector>

namespace quillory::test {

// The texts of section 1..10 as its book file writes them, without the empty lines around
// each; fails the test (and gives none) when the file does not read.
std::vector<std::vector<std::string>> BookTexts(const std::string& texts_dir, int section);

// One line of texts/provenance.tsv.
struct Provenance {
  int section = 0;
  int position = 0;  // in the section's file, 1-based
  std::string file;  // the fortune file
  int line = 0;      // where its cookie starts
  std::string change;
};

// Every line of texts/provenance.tsv, in order; fails the test on a line that does not read.
std::vector<Provenance> ReadProvenance(const std::string& texts_dir);

}  // namespace quillory::test

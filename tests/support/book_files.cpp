/*
 * Loads the book data that tests compare against from a directory of texts. One function gets a
 * section's texts through the builder's own reader, the other splits provenance.tsv itself. Both
 * report trouble as non-fatal gtest failures and still return, so the caller goes on with whatever
 * was read.
 */
#include "support/book_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus/shape.h"
#include "tools/builder/book.h"

namespace quillory::test {

std::vector<std::vector<std::string>> BookTexts(const std::string& texts_dir, int section) {
  // Sections count from 1 and the table from 0, so section 1 takes kSections[0].
  const SectionShape& shape = kSections[static_cast<std::size_t>(section - 1)];
  std::ifstream in(std::filesystem::path(texts_dir) / shape.file, std::ios::binary);
  const builder::BookFileRead read =
      builder::ReadBookFile(in, std::string(shape.file), static_cast<std::size_t>(shape.entries));
  EXPECT_EQ(read.error, "");
  std::vector<std::vector<std::string>> texts;
  for (const builder::BookText& text : read.texts) texts.push_back(text.lines);
  return texts;
}

std::vector<Provenance> ReadProvenance(const std::string& texts_dir) {
  std::ifstream in(std::filesystem::path(texts_dir) / "provenance.tsv", std::ios::binary);
  EXPECT_TRUE(in) << "no provenance.tsv in " << texts_dir;
  std::vector<Provenance> lines;
  std::string line;
  // Skipped lines are counted too, so the number in a failure message is the line's place in the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string section, position, source;
    Provenance p;
    std::getline(fields, section, '\t');
    std::getline(fields, position, '\t');
    std::getline(fields, source, '\t');
    std::getline(fields, p.change, '\t');
    const std::size_t colon = source.rfind(':');
    if (colon == std::string::npos || colon == 0) {
      ADD_FAILURE() << "provenance.tsv:" << number << " has no FILE:LINE: " << line;
      continue;
    }
    p.section = std::atoi(section.c_str());
    p.position = std::atoi(position.c_str());
    p.file = source.substr(0, colon);
    p.line = std::atoi(source.c_str() + colon + 1);
    lines.push_back(p);
  }
  return lines;
}

}  // namespace quillory::test

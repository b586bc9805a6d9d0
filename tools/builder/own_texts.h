// The project's own texts: cookie-format files in texts/ (texts separated by lines of "%"),
// stored line for line as they are written.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "tools/builder/cookie_reader.h"
#include "tools/builder/sections.h"
#include "tools/builder/selection.h"

namespace quillory::builder {

// The texts of one own file, or what is wrong with it.
struct OwnFileRead {
  std::vector<Candidate> texts;
  std::string error;  // empty when the file holds `count` texts within the limits
};

// Reads the own file `file` (named so in messages) that must hold exactly `count` texts,
// each at most kMaxTextLines lines of at most kMaxColumns columns of plain printable ASCII
// (no TAB, '}' or '~'); blanks at line ends and empty lines around a text are dropped.
OwnFileRead ReadOwnFile(std::istream& in, const std::string& file, std::size_t count);

// The first own text that says the same as a text of the fortune files or as another own
// text (the same NearDuplicateKey, or a word 3-gram Jaccard index of kSameQuotation or
// more), as a message naming both; empty when every own text is new.
std::string FirstBorrowedText(const OwnTexts& own, const std::vector<RawText>& fortune);

}  // namespace quillory::builder

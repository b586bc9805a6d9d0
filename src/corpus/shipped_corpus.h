// The collection compiled into the program, generated at build time from the fortune files.
#pragma once

#include "corpus/corpus.h"

namespace quillory {

const CorpusData& ShippedCorpus();

}  // namespace quillory

// The collection compiled into the program, generated at build time from the fortune files.
#pragma once

#include "corpus/corpus.h"

namespace quillory {

// The blocks of the compiled-in collection, for the whole run.
const CorpusData& ShippedCorpus();

}  // namespace quillory

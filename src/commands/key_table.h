// The reader's key table: every key of the entry page as one row, with its command, its help
// line and its word on the information box. The command loop runs its keys, and the help
// window, the information box and the shell's --help list them from it.
#pragma once

#include <span>

#include "help/key_help.h"

namespace quillory {

// The reader's rows, in the order the help lists them.
std::span<const KeyRow> ReaderKeys();

}  // namespace quillory

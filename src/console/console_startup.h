// The console's own start-up, the same for the program, its tests and its benchmarks.
#pragma once

#include "console/console.h"

namespace quillory {

// Brings the console's layers up in order: DetectAdapter, the windows
// (which need the adapter), then InitLineInput.
void StartConsole(Console& console);

}  // namespace quillory

/*
 * Readies a console for windows and line editing.
 */
#include "console/console_startup.h"

#include "console/line_input.h"

namespace quillory {

void StartConsole(Console& console) {
  console.DetectAdapter();
  console.InitWindows();
  // Stores the IsColourAdapter result in MonoDisplay, which field editing reads later.
  InitLineInput(console);
}

}  // namespace quillory

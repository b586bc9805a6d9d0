// The printer on Linux: the default CUPS destination, found as every CUPS program finds it
// (CUPS_SERVER, PRINTER/LPDEST, lpoptions, the server's default). No connection is held
// between calls.
#pragma once

#include <string_view>

namespace quillory {

// True when the default destination exists and can take a job now: not stopped,
// accepting jobs, and no printer-state-reason that stops printing.
bool CupsPrinterReady();
// Submits `bytes` unchanged as one text/plain job named `title`; false when refused.
bool CupsPrintJob(std::string_view title, std::string_view bytes);

}  // namespace quillory

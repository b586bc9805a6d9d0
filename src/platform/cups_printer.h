// The printer on Linux: the default CUPS destination, found as every CUPS program finds it
// (CUPS_SERVER, PRINTER/LPDEST, lpoptions, the server's default). libcups is loaded the
// first time the printer is used, so that a reader that never prints never pays for it; a
// library that cannot be loaded makes the printer not ready. No connection is held between
// calls. Each call speaks to the server from a child process that is stopped at the call's
// deadline, whatever the server does (silence, a trickle, an answer without end): Ready
// answers within 0.9 s and PrintJob within 1.9 s, so that a print ends within 3 s.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace quillory {

class CupsPrinter {
 public:
  // The library Debian's libcups2 installs.
  static constexpr std::string_view kLibrary = "libcups.so.2";

  // `library` is the file name dlopen is given when the printer is first used.
  explicit CupsPrinter(std::string library = std::string(kLibrary));
  // Leaves a loaded library loaded: libcups keeps state of its own for the process.
  ~CupsPrinter();
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  // True when the library loads and the default destination exists and can take a job now:
  // not stopped, accepting jobs, and no printer-state-reason that stops printing.
  bool Ready();
  // Submits `bytes` unchanged as one text/plain job named `title`. Printed when the server
  // took the job whole: the job created, the document let in, every byte written and the
  // finished document answered with success. When every byte went out but that answer did
  // not come by the deadline, the job's state, asked for on a fresh connection, decides:
  // printed once the server holds the document (pending, processing, stopped, completed),
  // refused when the job has gone (cancelled, aborted) or waits without it (held, then
  // cancelled), unknown when that answer does not come in time either. Anything else is
  // refused, and a job created for it is cancelled where the server still answers.
  PrintOutcome PrintJob(std::string_view title, std::string_view bytes);

  // The library's functions the printer uses (defined where they are used).
  struct Library;

 private:
  // The library's functions, loading it on the first call; null when it cannot be loaded
  // (tried again at the next call).
  const Library* Load();

  std::string library_name_;
  std::unique_ptr<Library> library_;
};

}  // namespace quillory

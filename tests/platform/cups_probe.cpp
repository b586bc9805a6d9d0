// Drives the CUPS printer from a test script against a real (throwaway) CUPS server.
//
//   cups_probe [--library NAME] ready             exit 0 when the default printer is ready, else 1
//   cups_probe [--library NAME] print TITLE FILE  sends FILE's bytes as one job; exit 0 if
//                                                 taken, 1 if refused, 3 if its fate is unknown
//   cups_probe set-reasons QUEUE REASON..         sets QUEUE's printer-state-reasons on the server
//
// ready and print say what came ("ready", "not ready", "sent", "refused", "unknown") and how
// long the printer's call took, as "not ready in 912 ms": the time from the key in the reader,
// which the start of this process (slow on a loaded machine) is no part of. --library gives the
// printer another libcups file to load. SIGPIPE is ignored, as the reader has it. Anything
// else, or a failure outside the printer code, exits with 2.
#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cups_printer.h"

namespace {

// Stands in for a printer that reports a condition, as a driver or backend would; the
// scheduler takes printer-state-reasons from an administrator's CUPS-Add-Modify-Printer.
int SetReasons(const char* queue, const std::vector<const char*>& reasons) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons",
                static_cast<int>(reasons.size()), nullptr, reasons.data());
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    std::fprintf(stderr, "set-reasons: %s\n", cupsLastErrorString());
    return 2;
  }
  return 0;
}

// Prints `what` and the milliseconds since `start`.
void Report(const char* what, std::chrono::steady_clock::time_point start) {
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("%s in %lld ms\n", what, static_cast<long long>(took.count()));
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string library(quillory::CupsPrinter::kLibrary);
  if (args.size() >= 2 && args[0] == "--library") {
    library = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  quillory::CupsPrinter printer(library);
  if (args.size() == 1 && args[0] == "ready") {
    const auto start = std::chrono::steady_clock::now();
    bool ready = printer.Ready();
    Report(ready ? "ready" : "not ready", start);
    return ready ? 0 : 1;
  }
  if (args.size() == 3 && args[0] == "print") {
    std::ifstream in(args[2], std::ios::binary);
    if (!in) return 2;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto start = std::chrono::steady_clock::now();
    switch (printer.PrintJob(args[1], bytes)) {
      case quillory::PrintOutcome::kPrinted:
        Report("sent", start);
        return 0;
      case quillory::PrintOutcome::kRefused:
        Report("refused", start);
        return 1;
      case quillory::PrintOutcome::kUnknown:
        Report("unknown", start);
        return 3;
    }
    return 2;
  }
  if (args.size() >= 3 && args[0] == "set-reasons") {
    std::vector<const char*> reasons;
    for (std::size_t i = 2; i < args.size(); ++i) reasons.push_back(args[i].c_str());
    return SetReasons(args[1].c_str(), reasons);
  }
  std::fprintf(
      stderr,
      "usage: cups_probe [--library NAME] ready | print TITLE FILE | set-reasons QUEUE R...\n");
  return 2;
}

#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quillory {

// The functions of libcups the printer uses, looked up in the library loaded on first use.
struct CupsPrinter::Library {
  void* handle = nullptr;
  decltype(&::cupsServer) cupsServer = nullptr;
  decltype(&::ippPort) ippPort = nullptr;
  decltype(&::cupsEncryption) cupsEncryption = nullptr;
  decltype(&::httpConnect2) httpConnect2 = nullptr;
  decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
  decltype(&::httpClose) httpClose = nullptr;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
  decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
  decltype(&::cupsGetOption) cupsGetOption = nullptr;
  decltype(&::cupsCopyDestInfo) cupsCopyDestInfo = nullptr;
  decltype(&::cupsFreeDestInfo) cupsFreeDestInfo = nullptr;
  decltype(&::cupsCreateDestJob) cupsCreateDestJob = nullptr;
  decltype(&::cupsStartDestDocument) cupsStartDestDocument = nullptr;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
  decltype(&::cupsGetResponse) cupsGetResponse = nullptr;
  decltype(&::ippGetStatusCode) ippGetStatusCode = nullptr;
  decltype(&::ippDelete) ippDelete = nullptr;
  decltype(&::cupsCancelDestJob) cupsCancelDestJob = nullptr;
};

namespace {

// A scheduler that cannot be reached, or does not answer, gives "not ready" well within
// three seconds, P's whole wait: the connection and every wait for an answer are bounded.
// libcups first looks for an early answer for up to a second of its own after sending a
// request, so a request left unanswered costs that second plus this timeout.
constexpr int kConnectMilliseconds = 1000;
constexpr double kAnswerTimeoutSeconds = 1.0;

template <typename Function>
bool Bind(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

constexpr std::string_view kPrinterStateStopped = "5";

// Bare reason keywords that mean the printer cannot print now.
constexpr std::array<std::string_view, 18> kStoppingReasons = {
    "offline",
    "paused",
    "media-empty",
    "media-jam",
    "media-needed",
    "door-open",
    "cover-open",
    "interlock-open",
    "stopped",
    "shutdown",
    "moving-to-paused",
    "toner-empty",
    "marker-supply-empty",
    "input-tray-missing",
    "output-tray-missing",
    "output-area-full",
    "spool-area-full",
    "timed-out",
};

// One printer-state-reasons keyword: any "-error" stops printing, and so does a bare keyword
// that names a stopping condition; "-report" and "-warning" forms are only information.
bool ReasonStopsPrinting(std::string_view reason) {
  constexpr std::string_view kError = "-error";
  if (reason.size() > kError.size() && reason.ends_with(kError)) return true;
  for (std::string_view stopping : kStoppingReasons) {
    if (reason == stopping) return true;
  }
  return false;
}

// The comma-separated printer-state-reasons value as libcups reports it ("none" when clear).
bool ReasonsStopPrinting(std::string_view reasons) {
  while (!reasons.empty()) {
    std::size_t comma = reasons.find(',');
    std::string_view reason = reasons.substr(0, comma);
    while (!reason.empty() && reason.front() == ' ') reason.remove_prefix(1);
    while (!reason.empty() && reason.back() == ' ') reason.remove_suffix(1);
    if (ReasonStopsPrinting(reason)) return true;
    if (comma == std::string_view::npos) break;
    reasons.remove_prefix(comma + 1);
  }
  return false;
}

// A fresh connection to the scheduler libcups names (CUPS_SERVER, client.conf, the local
// socket). The program's own connection rather than libcups' shared one, so that closing
// it leaves nothing open while the program waits for keys, and so that its timeouts hold
// for every request.
class SchedulerConnection {
 public:
  explicit SchedulerConnection(const CupsPrinter::Library& cups) : cups_(cups) {
    // cupsServer() reads the settings that ippPort() then reports, so it must come first.
    std::string server = cups.cupsServer();
    int port = cups.ippPort();
    http_ = cups.httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, cups.cupsEncryption(), 1,
                              kConnectMilliseconds, nullptr);
    // Without a callback, a wait that outlasts the timeout fails.
    if (http_ != nullptr) cups.httpSetTimeout(http_, kAnswerTimeoutSeconds, nullptr, nullptr);
  }
  ~SchedulerConnection() {
    if (http_ != nullptr) cups_.httpClose(http_);
  }
  SchedulerConnection(const SchedulerConnection&) = delete;
  SchedulerConnection& operator=(const SchedulerConnection&) = delete;

  http_t* get() const { return http_; }

 private:
  const CupsPrinter::Library& cups_;
  http_t* http_ = nullptr;
};

// The default destination as every CUPS program finds it (LPDEST, PRINTER, lpoptions, the
// server's default), or null.
class DefaultDestination {
 public:
  DefaultDestination(const CupsPrinter::Library& cups, http_t* http) : cups_(cups) {
    if (http != nullptr) dest_ = cups.cupsGetNamedDest(http, nullptr, nullptr);
  }
  ~DefaultDestination() {
    if (dest_ != nullptr) cups_.cupsFreeDests(1, dest_);
  }
  DefaultDestination(const DefaultDestination&) = delete;
  DefaultDestination& operator=(const DefaultDestination&) = delete;

  cups_dest_t* get() const { return dest_; }

 private:
  const CupsPrinter::Library& cups_;
  cups_dest_t* dest_ = nullptr;
};

// IPP's successful-ok range: an attribute the server ignored does not refuse the job.
bool Succeeded(ipp_status_t status) {
  return status >= IPP_STATUS_OK && status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

bool DestinationReady(const CupsPrinter::Library& cups, const cups_dest_t& dest) {
  const char* state = cups.cupsGetOption("printer-state", dest.num_options, dest.options);
  if (state != nullptr && state == kPrinterStateStopped) return false;
  const char* accepting =
      cups.cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  if (accepting != nullptr && std::string_view(accepting) == "false") return false;
  const char* reasons = cups.cupsGetOption("printer-state-reasons", dest.num_options, dest.options);
  return reasons == nullptr || !ReasonsStopPrinting(reasons);
}

// Submits the job step by step, each judged by its own answer: the job's number from the
// creation, the server's go-ahead for the document, the write, and the server's answer to
// the finished document (libcups' finishing call reports the last error recorded, which a
// connection lost before the answer leaves at "OK").
bool Submit(const CupsPrinter::Library& cups, http_t* http, cups_dest_t* dest, cups_dinfo_t* info,
            const std::string& title, std::string_view bytes) {
  int job_id = 0;
  if (!Succeeded(cups.cupsCreateDestJob(http, dest, info, &job_id, title.c_str(), 0, nullptr)) ||
      job_id <= 0) {
    return false;
  }
  bool sent = false;
  if (cups.cupsStartDestDocument(http, dest, info, job_id, title.c_str(), CUPS_FORMAT_TEXT, 0,
                                 nullptr, 1) == HTTP_STATUS_CONTINUE) {
    const bool written =
        cups.cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    // The answer must be read even after a failed write. The resource only serves a retry
    // with authentication, which a refused document does not get here.
    const std::string resource = std::string("/printers/") + dest->name;
    ipp_t* answer = cups.cupsGetResponse(http, resource.c_str());
    sent = written && answer != nullptr && Succeeded(cups.ippGetStatusCode(answer));
    cups.ippDelete(answer);
  }
  if (!sent) cups.cupsCancelDestJob(http, dest, job_id);
  return sent;
}

}  // namespace

CupsPrinter::CupsPrinter(std::string library) : library_name_(std::move(library)) {}

// The library stays loaded once loaded: libcups keeps state of its own for the process.
CupsPrinter::~CupsPrinter() = default;

const CupsPrinter::Library* CupsPrinter::Load() {
  if (library_ != nullptr) return library_.get();
  void* handle = dlopen(library_name_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  auto cups = std::make_unique<Library>();
  cups->handle = handle;
  const bool bound = Bind(handle, "cupsServer", cups->cupsServer) &&
                     Bind(handle, "ippPort", cups->ippPort) &&
                     Bind(handle, "cupsEncryption", cups->cupsEncryption) &&
                     Bind(handle, "httpConnect2", cups->httpConnect2) &&
                     Bind(handle, "httpSetTimeout", cups->httpSetTimeout) &&
                     Bind(handle, "httpClose", cups->httpClose) &&
                     Bind(handle, "cupsGetNamedDest", cups->cupsGetNamedDest) &&
                     Bind(handle, "cupsFreeDests", cups->cupsFreeDests) &&
                     Bind(handle, "cupsGetOption", cups->cupsGetOption) &&
                     Bind(handle, "cupsCopyDestInfo", cups->cupsCopyDestInfo) &&
                     Bind(handle, "cupsFreeDestInfo", cups->cupsFreeDestInfo) &&
                     Bind(handle, "cupsCreateDestJob", cups->cupsCreateDestJob) &&
                     Bind(handle, "cupsStartDestDocument", cups->cupsStartDestDocument) &&
                     Bind(handle, "cupsWriteRequestData", cups->cupsWriteRequestData) &&
                     Bind(handle, "cupsGetResponse", cups->cupsGetResponse) &&
                     Bind(handle, "ippGetStatusCode", cups->ippGetStatusCode) &&
                     Bind(handle, "ippDelete", cups->ippDelete) &&
                     Bind(handle, "cupsCancelDestJob", cups->cupsCancelDestJob);
  if (!bound) {
    // Nothing of it has run, so it can go again.
    dlclose(handle);
    return nullptr;
  }
  library_ = std::move(cups);
  return library_.get();
}

bool CupsPrinter::Ready() {
  const Library* cups = Load();
  if (cups == nullptr) return false;
  SchedulerConnection connection(*cups);
  DefaultDestination dest(*cups, connection.get());
  return dest.get() != nullptr && DestinationReady(*cups, *dest.get());
}

bool CupsPrinter::PrintJob(std::string_view title, std::string_view bytes) {
  const Library* cups = Load();
  if (cups == nullptr) return false;
  SchedulerConnection connection(*cups);
  http_t* http = connection.get();
  DefaultDestination default_dest(*cups, http);
  cups_dest_t* dest = default_dest.get();
  if (dest == nullptr) return false;
  cups_dinfo_t* info = cups->cupsCopyDestInfo(http, dest);
  if (info == nullptr) return false;
  const bool sent = Submit(*cups, http, dest, info, std::string(title), bytes);
  cups->cupsFreeDestInfo(info);
  return sent;
}

}  // namespace quillory

#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillory {
namespace {

// A scheduler that cannot be reached must not freeze the keyboard for long.
constexpr int kConnectMilliseconds = 5000;
// Bounds every wait for an answer once connected; a busy scheduler answers in far less.
constexpr double kAnswerTimeoutSeconds = 10.0;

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
// it leaves nothing open while the program waits for keys.
class SchedulerConnection {
 public:
  SchedulerConnection() {
    // cupsServer() reads the settings that ippPort() then reports, so it must come first.
    std::string server = cupsServer();
    int port = ippPort();
    http_ = httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         kConnectMilliseconds, nullptr);
    if (http_ != nullptr) httpSetTimeout(http_, kAnswerTimeoutSeconds, nullptr, nullptr);
  }
  ~SchedulerConnection() {
    if (http_ != nullptr) httpClose(http_);
  }
  SchedulerConnection(const SchedulerConnection&) = delete;
  SchedulerConnection& operator=(const SchedulerConnection&) = delete;

  http_t* get() const { return http_; }

 private:
  http_t* http_ = nullptr;
};

// The default destination as every CUPS program finds it (LPDEST, PRINTER, lpoptions, the
// server's default), or null.
class DefaultDestination {
 public:
  explicit DefaultDestination(http_t* http) {
    if (http != nullptr) dest_ = cupsGetNamedDest(http, nullptr, nullptr);
  }
  ~DefaultDestination() {
    if (dest_ != nullptr) cupsFreeDests(1, dest_);
  }
  DefaultDestination(const DefaultDestination&) = delete;
  DefaultDestination& operator=(const DefaultDestination&) = delete;

  cups_dest_t* get() const { return dest_; }

 private:
  cups_dest_t* dest_ = nullptr;
};

// IPP's successful-ok range: an attribute the server ignored does not refuse the job.
bool Succeeded(ipp_status_t status) {
  return status >= IPP_STATUS_OK && status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

bool DestinationReady(const cups_dest_t& dest) {
  const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
  if (state != nullptr && state == kPrinterStateStopped) return false;
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  if (accepting != nullptr && std::string_view(accepting) == "false") return false;
  const char* reasons = cupsGetOption("printer-state-reasons", dest.num_options, dest.options);
  return reasons == nullptr || !ReasonsStopPrinting(reasons);
}

}  // namespace

bool CupsPrinterReady() {
  SchedulerConnection connection;
  DefaultDestination dest(connection.get());
  return dest.get() != nullptr && DestinationReady(*dest.get());
}

bool CupsPrintJob(std::string_view title, std::string_view bytes) {
  SchedulerConnection connection;
  http_t* http = connection.get();
  DefaultDestination default_dest(http);
  cups_dest_t* dest = default_dest.get();
  if (dest == nullptr) return false;
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (info == nullptr) return false;

  std::string job_title(title);
  int job_id = 0;
  bool sent = false;
  if (Succeeded(cupsCreateDestJob(http, dest, info, &job_id, job_title.c_str(), 0, nullptr)) &&
      job_id > 0) {
    if (cupsStartDestDocument(http, dest, info, job_id, job_title.c_str(), CUPS_FORMAT_TEXT, 0,
                              nullptr, 1) == HTTP_STATUS_CONTINUE) {
      bool written = cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
      // Finishing also reads the scheduler's answer, which must be read even after a
      // failed write; only a job the scheduler took whole counts as sent.
      sent = Succeeded(cupsFinishDestDocument(http, dest, info)) && written;
    }
    if (!sent) cupsCancelDestJob(http, dest, job_id);
  }
  cupsFreeDestInfo(info);
  return sent;
}

}  // namespace quillory

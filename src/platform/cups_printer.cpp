#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix_files.h"
#include "platform/signals.h"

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
  decltype(&::cupsCancelJob2) cupsCancelJob2 = nullptr;
  decltype(&::cupsGetJobs2) cupsGetJobs2 = nullptr;
  decltype(&::cupsFreeJobs) cupsFreeJobs = nullptr;
  decltype(&::httpGetFd) httpGetFd = nullptr;
  decltype(&::cupsUser) cupsUser = nullptr;
  decltype(&::ippNewRequest) ippNewRequest = nullptr;
  decltype(&::ippAddString) ippAddString = nullptr;
  decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
  decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
  decltype(&::ippGetInteger) ippGetInteger = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

// P ends within three seconds of the key whatever the server does: the ready test has
// kReadyTime, the job kJobTime and the cancelling of a job given up kCancelTime, each from
// the call. The connection and every wait for an answer are bounded as well, so that a
// child left alone (by a killed program) ends by itself.
constexpr auto kReadyTime = std::chrono::milliseconds(900);
constexpr auto kJobTime = std::chrono::milliseconds(1400);
constexpr auto kCancelTime = std::chrono::milliseconds(500);
constexpr int kConnectMilliseconds = 1000;
constexpr double kAnswerTimeoutSeconds = 1.0;

// What a child process speaking to the server wrote before it ended, or before the deadline
// when it had to be stopped (`finished` false).
struct ChildAnswer {
  std::string text;
  bool finished = false;
};

// Runs `talk` in a child process, which writes its answer to the descriptor it is given,
// and collects that answer until the child ends or `deadline` passes, when the child is
// killed. libcups bounds each wait for the server, not a whole request, so a server that
// answers a byte at a time, or without end, would otherwise hold the program for minutes;
// a child can be stopped at any point. It dies with the program (Ctrl-C reaches both).
ChildAnswer AnswerBefore(Clock::time_point deadline, const std::function<void(int)>& talk) {
  ChildAnswer answer;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return answer;
  // No signal is taken until the child has given up the program's handlers, which would
  // give the terminal back a second time, and curses', which would redraw the screen on
  // Ctrl-Z or a resize as it was when the child began.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    DefaultSignalHandlersInChild();
    signal(SIGPIPE, SIG_IGN);  // a server gone shows as a failed write
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    talk(pipe_fds[1]);
    _exit(0);  // nothing of the program's own may run here: no exit handlers, no flush
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(pipe_fds[1]);
  if (child < 0) {
    close(pipe_fds[0]);
    return answer;
  }
  for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
    pollfd readable{pipe_fds[0], POLLIN, 0};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    const int polled = poll(&readable, 1, static_cast<int>(left));
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;  // a resize, say
    char bytes[256];
    const ssize_t count = polled < 0 ? -1 : read(pipe_fds[0], bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      answer.finished = count == 0;  // the child has ended
      break;
    }
    answer.text.append(bytes, static_cast<std::size_t>(count));
  }
  close(pipe_fds[0]);
  if (!answer.finished) kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return answer;
}

// Writes `text` to the parent's end of an AnswerBefore pipe; a parent that has gone is told
// nothing.
void Tell(int answer, std::string_view text) {
  WriteAll(answer, text);
}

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

// Whether the other end of the connection on `fd` has not closed it.
bool StillOpen(int fd) {
  char byte;
  const ssize_t count = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return count > 0 || (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// What a PrintJob child tells, line by line as it goes: "D" and the destination's name once
// it is known, "J" and the job's number once the job is created, "W" once every byte of the
// document went out, then "Y" when the job was taken whole or "N" when it was refused (and
// cancelled by the child).
struct JobReport {
  std::string destination;
  int job_id = 0;
  bool written = false;
  char outcome = 0;  // 0: no answer came before the child was stopped
};

// Submits the job step by step, each judged by its own answer: the job's number from the
// creation, the server's go-ahead for the document, the write, and the server's answer to
// the finished document (libcups' finishing call reports the last error recorded, which a
// connection lost before the answer leaves at "OK"). Tells each step to `tell` as
// JobReport reads it; a job refused is cancelled, one whose answer does not come is not.
void Submit(const CupsPrinter::Library& cups, http_t* http, cups_dest_t* dest, cups_dinfo_t* info,
            const std::string& title, std::string_view bytes,
            const std::function<void(std::string_view)>& tell) {
  int job_id = 0;
  if (!Succeeded(cups.cupsCreateDestJob(http, dest, info, &job_id, title.c_str(), 0, nullptr)) ||
      job_id <= 0) {
    tell("N");
    return;
  }
  tell("J" + std::to_string(job_id) + "\n");
  bool sent = false;
  if (cups.cupsStartDestDocument(http, dest, info, job_id, title.c_str(), CUPS_FORMAT_TEXT, 0,
                                 nullptr, 1) == HTTP_STATUS_CONTINUE) {
    const bool written =
        cups.cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    if (written) tell("W\n");
    // The answer must be read even after a failed write (reading it also ends the
    // document). The resource only serves a retry with authentication, which a refused
    // document does not get here.
    const std::string resource = std::string("/printers/") + dest->name;
    ipp_t* answer = cups.cupsGetResponse(http, resource.c_str());
    // The server has the whole document and may have taken it: without its answer, while it
    // keeps the connection, only the job's state can tell (the parent asks), and cancelling
    // could undo a job it printed. A server that closes the connection without an answer
    // has refused it.
    if (written && answer == nullptr && StillOpen(cups.httpGetFd(http))) return;
    sent = written && answer != nullptr && Succeeded(cups.ippGetStatusCode(answer));
    cups.ippDelete(answer);
  }
  if (!sent) cups.cupsCancelJob2(http, dest->name, job_id, 0);
  tell(sent ? "Y" : "N");
}

JobReport ReadJobReport(std::string_view text) {
  JobReport report;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with('D')) report.destination = line.substr(1);
    if (line.starts_with('J')) {
      for (const char digit : line.substr(1)) {
        if (digit < '0' || digit > '9' || report.job_id > 100000000) break;
        report.job_id = report.job_id * 10 + (digit - '0');
      }
    }
    if (line == "W") report.written = true;
    if (line == "Y" || line == "N") report.outcome = line[0];
  }
  return report;
}

// Cancels the job a stopped PrintJob child left on the server. Without its number (the
// answer to the creation never came), the jobs cancelled are the user's own on that
// destination with the same title and no document yet, which only a print given up leaves.
void CancelGivenUpJob(const CupsPrinter::Library& cups, const JobReport& report,
                      const std::string& title) {
  SchedulerConnection connection(cups);
  http_t* http = connection.get();
  if (http == nullptr) return;
  const char* destination = report.destination.c_str();
  if (report.job_id > 0) {
    cups.cupsCancelJob2(http, destination, report.job_id, 0);
    return;
  }
  cups_job_t* jobs = nullptr;
  const int count = cups.cupsGetJobs2(http, &jobs, destination, 1, CUPS_WHICHJOBS_ACTIVE);
  for (int i = 0; i < count; ++i) {
    if (jobs[i].title != nullptr && title == jobs[i].title && jobs[i].size == 0) {
      cups.cupsCancelJob2(http, destination, jobs[i].id, 0);
    }
  }
  if (count > 0) cups.cupsFreeJobs(count, jobs);
}

// The state of job `job_id` as a Get-Job-Attributes on a fresh connection answers it (an
// IPP job-state, 3 pending to 9 completed), or 0 when no answer comes.
int JobState(const CupsPrinter::Library& cups, int job_id) {
  SchedulerConnection connection(cups);
  http_t* http = connection.get();
  if (http == nullptr) return 0;
  ipp_t* request = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job_id);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                    cups.cupsUser());
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                    "job-state");
  ipp_t* answer = cups.cupsDoRequest(http, request, "/jobs/");  // frees the request
  int state = 0;
  if (answer != nullptr && Succeeded(cups.ippGetStatusCode(answer))) {
    ipp_attribute_t* attribute = cups.ippFindAttribute(answer, "job-state", IPP_TAG_ENUM);
    if (attribute != nullptr) state = cups.ippGetInteger(attribute, 0);
  }
  cups.ippDelete(answer);
  return state;
}

// Decides a job whose document went out whole without an answer, by its state within the
// time left: taken once the server holds the document, refused when it has gone or waits
// without it (then cancelled, so that it never prints after the user was told), unknown
// without an answer.
PrintOutcome OutcomeOfUnansweredJob(const CupsPrinter::Library& cups, const JobReport& report) {
  const ChildAnswer answer = AnswerBefore(Clock::now() + kCancelTime, [&](int out) {
    const int state = JobState(cups, report.job_id);
    if (state == IPP_JSTATE_HELD) CancelGivenUpJob(cups, report, {});
    Tell(out, std::to_string(state));
  });
  if (!answer.finished) return PrintOutcome::kUnknown;
  switch (std::atoi(answer.text.c_str())) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_COMPLETED:
      return PrintOutcome::kPrinted;
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
      return PrintOutcome::kRefused;
  }
  return PrintOutcome::kUnknown;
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
  const bool bound =
      Bind(handle, "cupsServer", cups->cupsServer) && Bind(handle, "ippPort", cups->ippPort) &&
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
      Bind(handle, "cupsCancelJob2", cups->cupsCancelJob2) &&
      Bind(handle, "cupsGetJobs2", cups->cupsGetJobs2) &&
      Bind(handle, "cupsFreeJobs", cups->cupsFreeJobs) &&
      Bind(handle, "httpGetFd", cups->httpGetFd) && Bind(handle, "cupsUser", cups->cupsUser) &&
      Bind(handle, "ippNewRequest", cups->ippNewRequest) &&
      Bind(handle, "ippAddString", cups->ippAddString) &&
      Bind(handle, "cupsDoRequest", cups->cupsDoRequest) &&
      Bind(handle, "ippFindAttribute", cups->ippFindAttribute) &&
      Bind(handle, "ippGetInteger", cups->ippGetInteger);
  if (!bound) {
    // Nothing of it has run, so it can go again.
    dlclose(handle);
    return nullptr;
  }
  library_ = std::move(cups);
  return library_.get();
}

bool CupsPrinter::Ready() {
  const auto deadline = Clock::now() + kReadyTime;
  const Library* cups = Load();
  if (cups == nullptr) return false;
  const ChildAnswer answer = AnswerBefore(deadline, [cups](int out) {
    SchedulerConnection connection(*cups);
    DefaultDestination dest(*cups, connection.get());
    Tell(out, dest.get() != nullptr && DestinationReady(*cups, *dest.get()) ? "Y" : "N");
  });
  return answer.finished && answer.text == "Y";
}

PrintOutcome CupsPrinter::PrintJob(std::string_view title, std::string_view bytes) {
  const auto deadline = Clock::now() + kJobTime;
  const Library* cups = Load();
  if (cups == nullptr) return PrintOutcome::kRefused;
  const std::string name(title);
  const ChildAnswer answer = AnswerBefore(deadline, [&](int out) {
    SchedulerConnection connection(*cups);
    http_t* http = connection.get();
    DefaultDestination default_dest(*cups, http);
    cups_dest_t* dest = default_dest.get();
    if (dest != nullptr) Tell(out, "D" + std::string(dest->name) + "\n");
    cups_dinfo_t* info = dest == nullptr ? nullptr : cups->cupsCopyDestInfo(http, dest);
    if (info == nullptr) {
      Tell(out, "N");
      return;
    }
    Submit(*cups, http, dest, info, name, bytes, [out](std::string_view text) { Tell(out, text); });
    cups->cupsFreeDestInfo(info);
  });
  const JobReport report = ReadJobReport(answer.text);
  if (report.outcome == 'Y') return PrintOutcome::kPrinted;
  if (report.outcome == 0 && report.written && report.job_id > 0) {
    return OutcomeOfUnansweredJob(*cups, report);
  }
  // Given up once the job may have been created: the server, if it still answers, drops the
  // job rather than print it after the user was told the printer was not ready.
  if (report.outcome == 0 && !report.destination.empty()) {
    AnswerBefore(Clock::now() + kCancelTime, [&](int) { CancelGivenUpJob(*cups, report, name); });
  }
  return PrintOutcome::kRefused;
}

}  // namespace quillory

/*
 * Plays keyboard, clock, disk and printer for a test, with results the test sets beforehand.
 * Queued keys leave in the order they were queued, and the read and poll hooks run before the
 * queue is looked at, so a hook can still supply the key that call needs. File calls reach real
 * files in a private temporary folder, which the destructor removes. The error fields,
 * `close_fails` and `print_outcome` turn chosen calls into failures.
 */
#include "platform/scripted_platform.h"

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace quillory {
namespace {

// A fresh, private folder for one platform's files, under TMPDIR when it is set.
std::filesystem::path MakeTemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::filesystem::path parent = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  std::string pattern = (parent / "quillory-files-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder name once it
  // succeeds.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot create a temporary folder in " + parent.string());
  }
  return pattern;
}

}  // namespace

ScriptedPlatform::ScriptedPlatform(DisplayKind kind, std::vector<std::string> arguments)
    : ScriptedPlatform(kind, std::move(arguments), MakeTemporaryFolder()) {}

ScriptedPlatform::ScriptedPlatform(DisplayKind kind, std::vector<std::string> arguments,
                                   const std::filesystem::path& folder)
    : data(folder / "data"), kind_(kind), arguments_(std::move(arguments)), files_(folder) {}

FolderRead ScriptedDataFolder::Read(std::string_view name) {
  if (read_error != 0) return FolderRead{read_error, {}};
  return real_->Read(name);
}

int ScriptedDataFolder::Replace(std::string_view name, std::string_view bytes) {
  if (replace_error != 0) return replace_error;
  const int error = real_->Replace(name, bytes);
  if (error == 0) ++replaces;
  return error;
}

MovedAside ScriptedDataFolder::MoveAside(std::string_view name) {
  if (move_aside_error != 0) return MovedAside{move_aside_error, {}};
  return real_->MoveAside(name);
}

ScriptedPlatform::~ScriptedPlatform() {
  // With an error_code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(files_.base(), ignored);
}

ScriptedPlatform& ScriptedPlatform::Type(std::string_view chars) {
  // One key per byte, so a two-byte UTF-8 letter queues two keys.
  for (char c : chars) keys_.push_back(CharKey(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedPlatform& ScriptedPlatform::Key(std::uint8_t code) {
  keys_.push_back(CharKey(code));
  return *this;
}

ScriptedPlatform& ScriptedPlatform::Extended(std::uint8_t scan_code) {
  keys_.push_back(ScanKey(scan_code));
  return *this;
}

KeyCode ScriptedPlatform::ReadKey() {
  if (on_read_key) on_read_key(screen_);
  if (keys_.empty()) throw ScriptEnded{};
  const KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ScriptedPlatform::KeyWaiting() {
  // Counted before the hook runs, so the first poll reaches it as 1.
  ++polls_;
  if (on_key_waiting) on_key_waiting(*this, polls_);
  return !keys_.empty();
}

void ScriptedPlatform::Pause(int milliseconds) {
  pauses_.push_back(milliseconds);
  // A zero or negative pause is still recorded but never turns the clock back.
  if (milliseconds > 0) now_ms_ += milliseconds;
  if (on_pause) on_pause(screen_, milliseconds);
}

std::string ScriptedPlatform::Argument(int index) const {
  // Arguments count from 1: index 1 gives arguments_[0], while 0 or an index past the count gives
  // an empty string.
  if (index < 1 || index > ArgumentCount()) return {};
  return arguments_[static_cast<std::size_t>(index - 1)];
}

std::string ScriptedPlatform::ReadFileBytes(std::string_view name) const {
  std::filesystem::path path(name);
  if (path.is_relative()) path = folder() / path;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScriptedPlatform::WriteFile(FileHandle f, std::string_view bytes) {
  // Noted before the write, so a write that fails is listed too.
  file_writes.push_back(bytes.size());
  return files_.Write(f, bytes);
}

bool ScriptedPlatform::CloseFile(FileHandle f) {
  // The real close comes first, so a scripted failure does not leave the file open.
  const bool closed = files_.Close(f);
  return closed && !close_fails;
}

PrintOutcome ScriptedPlatform::PrintJob(std::string_view title, std::string_view bytes) {
  if (print_outcome != PrintOutcome::kRefused) {
    jobs.push_back(PrintedJob{std::string(title), std::string(bytes)});
  }
  return print_outcome;
}

}  // namespace quillory

#include "cli/cookie_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillory {

namespace {

constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

bool IsSeparator(std::string_view line) {
  return line == "%" || line == "%\r";
}

// The length of the UTF-8 sequence that starts text[i], or 0 when none is valid there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return 0;
  }
  return length;
}

}  // namespace

std::vector<std::string> SplitCookies(std::string_view contents) {
  std::vector<std::string> texts;
  std::string text;
  auto close_text = [&] {
    if (!IsBlank(text)) texts.push_back(std::move(text));
    text.clear();
  };
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    const std::string_view line = contents.substr(0, end);
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (IsSeparator(line)) {
      close_text();
    } else {
      text += line;
      text += '\n';  // also after a last line that lacked one
    }
  }
  close_text();
  return texts;
}

CookieFile ReadCookieFile(const std::string& path) {
  CookieFile result;
  auto fail = [&](int error) {
    result.texts.clear();
    result.error = std::strerror(error);
    return result;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return fail(error);
  }
  // Read to the end rather than by the size fstat gives, so that a pipe such as bash's
  // <(command) serves as well as a file.
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    if (got == 0) break;
    if (contents.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
      ::close(fd);
      return fail(EFBIG);
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  result.texts = SplitCookies(contents);
  if (result.texts.empty()) result.error = "no texts in it";
  return result;
}

std::size_t CookieLength(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return text.size();  // not UTF-8: a byte a character
    i += length;
  }
  return characters;
}

}  // namespace quillory

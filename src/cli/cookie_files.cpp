#include "cli/cookie_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "text/text.h"
#include "text/utf8.h"

namespace quillory {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";
// What one read asks for: as cat reads, so that the piece stays in the processor's cache.
constexpr std::size_t kPiece = std::size_t{128} << 10;

std::string TooLarge(const std::string& name, std::size_t limit) {
  return name + ": too large (more than " + std::to_string(limit >> 20) + " MiB of texts in all)";
}

// The bytes of one file not yet handed on, from the start of a line: a piece read and the
// text it ends in.
class Pending {
 public:
  char* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }
  // Room for the offsets ScanPiece finds in a piece.
  std::uint32_t* found() { return found_.get(); }
  // Room for one more piece after the bytes held, which stay.
  char* MakeRoom() {
    if (capacity_ - size_ < kPiece) {
      const std::size_t capacity = std::max(capacity_ * 2, size_ + kPiece);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
      bytes_ = std::move(grown);
      capacity_ = capacity;
    }
    return bytes_.get() + size_;
  }
  void Grew(std::size_t n) { size_ += n; }
  // Drops the first n bytes, moving the rest to the front.
  void Drop(std::size_t n) {
    std::memmove(bytes_.get(), bytes_.get() + n, size_ - n);
    size_ -= n;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::unique_ptr<std::uint32_t[]> found_ =
      std::make_unique_for_overwrite<std::uint32_t[]>(kPiece + 64);
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Writes the offsets of the "%" and NUL bytes of bytes[0, n) to `found` (room for n + 64),
// in order, and returns how many. Sixty-four bytes are tested at a time and their offsets
// written without a branch on where they are: "%" is one byte in a hundred or so of text, at
// places no branch predicts, and the list is then gone through in a loop that it does.
std::size_t ScanPiece(const char* bytes, std::size_t n, std::uint32_t* found) {
  std::size_t count = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i percent = _mm_set1_epi8('%');
  const __m128i zero = _mm_setzero_si128();
  auto mask16 = [&](const char* p) -> std::uint64_t {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, percent), _mm_cmpeq_epi8(v, zero));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
  };
  for (; at + 64 <= n; at += 64) {
    std::uint64_t mask = mask16(bytes + at) | mask16(bytes + at + 16) << 16 |
                         mask16(bytes + at + 32) << 32 | mask16(bytes + at + 48) << 48;
    // The first offset is written whatever the mask holds, the count going up only when
    // there was one (else it is overwritten later): a block holds one "%" at most, mostly.
    found[count] = static_cast<std::uint32_t>(
        at + static_cast<std::size_t>(__builtin_ctzll(mask | (std::uint64_t{1} << 63))));
    count += mask != 0 ? 1 : 0;
    mask &= mask - 1;
    for (; mask != 0; mask &= mask - 1) {
      found[count++] =
          static_cast<std::uint32_t>(at + static_cast<std::size_t>(__builtin_ctzll(mask)));
    }
  }
#endif
  for (; at < n; ++at) {
    if (bytes[at] == '%' || bytes[at] == '\0') found[count++] = static_cast<std::uint32_t>(at);
  }
  return count;
}

// Walks the texts of one file for WalkCookieFiles: `total` bytes were read before it and
// `number` texts; the error that ended it, or empty.
std::string WalkCookieFile(const std::string& path, const std::string& name,
                           const CookieVisitor& visit, std::size_t limit, std::size_t& total,
                           std::uint32_t& number, Pending& pending) {
  const bool standard_input = path == "-";
  const int fd =
      standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "cannot read " + name + ": " + std::strerror(errno);
  struct Closer {
    int fd;
    bool own;
    ~Closer() {
      if (own) ::close(fd);
    }
  } closer{fd, !standard_input};
  struct stat status {};
  if (::fstat(fd, &status) != 0) return "cannot read " + name + ": " + std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "cannot read " + name + ": " + std::strerror(EISDIR);
  if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > limit - total) {
    return TooLarge(name, limit);
  }

  std::uint32_t texts = 0;
  auto hand_on = [&](std::size_t begin, std::size_t end) {
    const std::string_view text(pending.data() + begin, end - begin);
    // Most texts begin with a character that is no blank, which tells it at once.
    const char front = text.empty() ? ' ' : text.front();
    const bool blank = front == ' ' || front == '\t' || front == '\r' || front == '\n' ||
                       front == '\f' || front == '\v';
    if (blank && text.find_first_not_of(kBlanks) == std::string_view::npos) {
      return;
    }
    ++texts;
    visit(++number, text);
  };
  std::size_t text_begin = 0;  // where the text being read begins in `pending`
  // A "%" at the start of a line whose line end the next piece tells, or kNone.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t deferred = kNone;
  // Takes the "%" at `at` as the end of the text when it is a line of its own; false when
  // the bytes read do not yet tell (it is kept in `deferred`).
  auto separator = [&](std::size_t at, bool at_end) {
    const char* data = pending.data();
    const std::size_t size = pending.size();
    if (at != text_begin && data[at - 1] != '\n') return true;  // not at the start of a line
    std::size_t after = at + 1;
    if (after < size && data[after] == '\r') ++after;  // "%" CR: CR LF files
    if (after == size && !at_end) {
      deferred = at;
      return false;
    }
    if (after < size && data[after] != '\n') return true;
    hand_on(text_begin, at);
    text_begin = std::min(after + 1, size);
    return true;
  };
  for (bool at_end = false; !at_end;) {
    char* room = pending.MakeRoom();
    const ssize_t got = ::read(fd, room, kPiece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return "cannot read " + name + ": " + std::strerror(errno);
    at_end = got == 0;
    const auto n = static_cast<std::size_t>(got);
    const std::size_t old_size = pending.size();
    pending.Grew(n);
    if (deferred != kNone) {
      const std::size_t at = deferred;
      deferred = kNone;
      separator(at, at_end);
    }
    // One pass over the bytes read finds both what ends a text and what makes the file no
    // text: a NUL byte, which an index, a program or a picture holds.
    // (A "%" deferred again has at most a CR after it, which holds neither.)
    const std::size_t hits = ScanPiece(pending.data() + old_size, n, pending.found());
    for (std::size_t i = 0; i < hits && deferred == kNone; ++i) {
      const std::size_t at = old_size + pending.found()[i];
      if (pending.data()[at] == '\0') return "cannot read " + name + ": not a text file";
      separator(at, at_end);
    }
    total += n;
    if (total > limit) return TooLarge(name, limit);
    if (at_end) {
      hand_on(text_begin, pending.size());
      text_begin = pending.size();
    }
    pending.Drop(text_begin);
    if (deferred != kNone) deferred -= text_begin;
    text_begin = 0;
  }
  if (texts == 0) return "cannot read " + name + ": no texts in it";
  return {};
}

}  // namespace

std::string WalkCookieFiles(std::span<const std::string> paths, const CookieVisitor& visit,
                            std::size_t limit) {
  std::size_t total = 0;
  std::uint32_t number = 0;
  Pending pending;
  std::string name;
  // What the walk or `visit` keeps may still not fit in the memory the process may have: a
  // message, not an abort.
  try {
    for (const std::string& path : paths) {
      name = path == "-" ? "standard input" : path;
      if (std::string error = WalkCookieFile(path, name, visit, limit, total, number, pending);
          !error.empty()) {
        return error;
      }
    }
  } catch (const std::bad_alloc&) {
    return name + ": too large (out of memory)";
  }
  return {};
}

std::string PrintedCookie(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool line_end_cr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n');
    if (!line_end_cr) out.push_back(text[i]);
  }
  if (out.empty() || out.back() != '\n') out.push_back('\n');  // a last line that lacked one
  return out;
}

std::size_t CookieLength(std::string_view text) {
  std::size_t code_points = 0;
  std::size_t dropped = 0;  // CRs that are part of a line end
  bool utf8 = true;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) ++dropped;
    std::size_t length = 1;
    if (byte >= 0x80 && utf8) {
      const Utf8Sequence sequence = DecodeUtf8(text.substr(i));
      if (sequence.status == Utf8Status::kCharacter) {
        length = sequence.length;
      } else {
        utf8 = false;  // not UTF-8: a byte a character
      }
    }
    ++code_points;
    i += length;
  }
  const std::size_t characters = utf8 ? code_points : text.size();
  // PrintedCookie gives a last line without a line end its LF.
  std::string_view kept = text;
  if (!kept.empty() && kept.back() == '\r') kept.remove_suffix(1);
  const bool added_line_end = kept.empty() || kept.back() != '\n';
  return characters - dropped + (added_line_end ? 1 : 0);
}

CookieSearch::CookieSearch(std::string_view pattern) : pattern_(UpperCase(pattern)) {
  has_line_end_ = pattern_.find('\n') != std::string::npos;
  has_cr_ = pattern_.find('\r') != std::string::npos;
}

bool CookieSearch::MatchesAt(std::string_view text, std::size_t at) const {
  const std::size_t m = pattern_.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (UpperCaseChar(static_cast<unsigned char>(text[at + i])) !=
        static_cast<unsigned char>(pattern_[i])) {
      return false;
    }
  }
  if (!has_cr_) return true;
  // A CR of the pattern matches only where it is no line end.
  for (std::size_t j = at; j < at + m; ++j) {
    if (text[j] == '\r' && (j + 1 == text.size() || text[j + 1] == '\n')) return false;
  }
  return true;
}

std::size_t CookieSearch::FindIn(std::string_view text) const {
  constexpr std::size_t kNone = std::string_view::npos;
  // A line end is no part of a line, so a text to find that holds one is in none.
  const std::size_t m = pattern_.size();
  const std::size_t n = text.size();
  if (m == 0 || has_line_end_ || n < m) return kNone;
  // Sixteen places at a time, the places whose first and last characters are the pattern's
  // (either case of a letter) are picked out, and only they are compared in full: over
  // ordinary text few are, and the test of sixteen takes a few instructions.
  const std::size_t places = n - m + 1;  // where an occurrence may begin
#if defined(__SSE2__)
  constexpr std::size_t kWidth = 16;
  if (places >= kWidth) {
    // A letter's two cases differ in bit 5 alone, so with that bit set in both the byte and
    // the letter one comparison takes either; any other character is compared as it is.
    const auto fold_of = [](char c) -> char { return c >= 'A' && c <= 'Z' ? 0x20 : 0; };
    const __m128i first_fold = _mm_set1_epi8(fold_of(pattern_.front()));
    const __m128i first =
        _mm_set1_epi8(static_cast<char>(pattern_.front() | fold_of(pattern_.front())));
    const __m128i last_fold = _mm_set1_epi8(fold_of(pattern_.back()));
    const __m128i last =
        _mm_set1_epi8(static_cast<char>(pattern_.back() | fold_of(pattern_.back())));
    auto candidates = [&](std::size_t at) {
      const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      const __m128i tails =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + m - 1));
      const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, first_fold), first),
                                         _mm_cmpeq_epi8(_mm_or_si128(tails, last_fold), last));
      return static_cast<unsigned>(_mm_movemask_epi8(both));
    };
    // The last sixteen places are looked at as one more group, overlapping the one before it
    // where the places are no multiple of sixteen: those places held no occurrence.
    std::size_t at = 0;
    for (; at + 2 * kWidth <= places; at += 2 * kWidth) {  // two groups a turn
      for (unsigned bits = candidates(at) | candidates(at + kWidth) << kWidth; bits != 0;
           bits &= bits - 1) {
        const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(bits));
        if (MatchesAt(text, place)) return place;
      }
    }
    for (;; at += kWidth) {
      if (at + kWidth > places) at = places - kWidth;
      for (unsigned bits = candidates(at); bits != 0; bits &= bits - 1) {
        const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(bits));
        if (MatchesAt(text, place)) return place;
      }
      if (at + kWidth == places) return kNone;
    }
  }
#endif
  const auto first = static_cast<unsigned char>(pattern_.front());
  const auto last = static_cast<unsigned char>(pattern_.back());
  for (std::size_t at = 0; at < places; ++at) {
    const auto head = static_cast<unsigned char>(text[at]);
    const auto tail = static_cast<unsigned char>(text[at + m - 1]);
    if (UpperCaseChar(head) == first && UpperCaseChar(tail) == last && MatchesAt(text, at)) {
      return at;
    }
  }
  return kNone;
}

std::string ShowControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char shown[16];
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      out.push_back('^');
      out.push_back(static_cast<char>(byte ^ 0x40));  // ^@..^_ and ^? for DEL
      ++i;
    } else if (const Utf8Sequence sequence = DecodeUtf8(text.substr(i));
               sequence.status == Utf8Status::kCharacter) {
      if (sequence.character < 0xA0) {
        std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(sequence.character));
        out += shown;
      } else {
        out.append(text.substr(i, sequence.length));
      }
      i += sequence.length;
    } else {
      // A byte of its own, as Latin-1 has them: 80..9F are the C1 controls there.
      if (byte < 0xA0) {
        std::snprintf(shown, sizeof shown, "<%02X>", static_cast<unsigned>(byte));
        out += shown;
      } else {
        out.push_back(static_cast<char>(byte));
      }
      ++i;
    }
  }
  return out;
}

}  // namespace quillory

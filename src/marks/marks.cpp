/*
 * Identifies entries by a hash of their text, turns marks into tab-separated lines and back, and
 * merges changes into the marks file. A save locks the folder, reads the file again, applies the
 * changes and replaces the file, so what another run saved meanwhile is kept. Parsing and saving
 * share ApplyChange, which holds one mark per key. KeyIndex goes the other way, from a key to an
 * entry number, while TextKey and MarkOfEntry work on whichever entry the caller has loaded.
 */
#include "marks/marks.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "text/cp437.h"

namespace quillory {

namespace {

// Each line starts with '#', which ParseMarks skips. A save writes this header afresh, so other
// comments in the file are not carried over.
constexpr std::string_view kHeader =
    "# Quillory's marks: a \"mark\" line for each marked entry and a \"last\" line for the\n"
    "# entry on screen when the reader last quit. Between tabs: the key of the entry's text,\n"
    "# the entry's number then, and its first words.\n";
constexpr std::size_t kWordsLength = 40;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Leading zeros matter, as ParseMarks takes exactly 16 digits: key 0x1f becomes 000000000000001f.
// The buffer has one more place for the ending null.
std::string KeyDigits(std::uint64_t key) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(key));
  return digits;
}

// Empty fields are kept, so a line with three tabs gives four fields. The views point into the
// caller's text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string StrError(int error) {
  return std::strerror(error);
}

}  // namespace

std::uint64_t TextKey(const CorpusState& corpus) {
  // Keys are stored in the file, so a change to the hash or to which bytes count would leave
  // existing marks unmatched.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (int i = 1; i <= corpus.LineCount; ++i) {
    for (const char c : corpus.EntryLines[static_cast<std::size_t>(i)].view()) {
      auto byte = static_cast<unsigned char>(c);
      if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
      // "Don't go!" and "dont go" both hash as "dontgo". An entry with no kept byte has the
      // starting value as its key.
      const bool kept =
          (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte >= 0x80;
      if (!kept) continue;
      hash ^= byte;
      hash *= 0x100000001b3ULL;
    }
  }
  return hash;
}

Mark MarkOfEntry(const CorpusState& corpus, std::uint16_t entry) {
  Mark mark{TextKey(corpus), entry, {}};
  for (int i = 1; i <= corpus.LineCount; ++i) {
    std::string_view line = Trim(corpus.EntryLines[static_cast<std::size_t>(i)].view());
    if (line.empty()) continue;
    std::string words;
    // Spaces run together, and the line cut at a word within the length.
    for (const char c : line) {
      if (c == ' ' && !words.empty() && words.back() == ' ') continue;
      words += c == '\t' ? ' ' : c;
    }
    if (words.size() > kWordsLength) {
      // A space at index 40 still counts, so words that fill exactly 40 characters stay whole. The
      // cut comes before the conversion to UTF-8, while a character is one byte, so it cannot
      // split one.
      const std::size_t space = words.rfind(' ', kWordsLength);
      words.resize(space == std::string::npos || space == 0 ? kWordsLength : space);
    }
    mark.words = Cp437ToUtf8(words);
    break;
  }
  return mark;
}

std::string FormatMarks(const Marks& marks) {
  std::string text(kHeader);
  // Words go out unescaped and so must hold no tab: a fifth field would make ParseMarks reject the
  // whole file.
  auto line = [&](std::string_view kind, const Mark& mark) {
    text += kind;
    text +=
        '\t' + KeyDigits(mark.key) + '\t' + std::to_string(mark.entry) + '\t' + mark.words + '\n';
  };
  for (const Mark& mark : marks.marked) line("mark", mark);
  if (marks.last) line("last", *marks.last);
  return text;
}

std::optional<Marks> ParseMarks(std::string_view text) {
  Marks marks;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Accepts lines ending in CR LF; otherwise the CR would become part of the words.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trim(line).empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = SplitTabs(line);
    if (fields.size() != 4 || (fields[0] != "mark" && fields[0] != "last")) return std::nullopt;
    Mark mark;
    if (fields[1].size() != 16) return std::nullopt;
    auto [key_end, key_error] =
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), mark.key, 16);
    // The end is compared too, because from_chars stops without an error at the first character
    // that is not a digit.
    if (key_error != std::errc{} || key_end != fields[1].data() + fields[1].size()) {
      return std::nullopt;
    }
    auto [entry_end, entry_error] =
        std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), mark.entry);
    // A number over 65535 fails as out of range, and 0 is refused because entries count from 1.
    // The collection's size is not checked here; KeyIndex::Find does that.
    if (entry_error != std::errc{} || entry_end != fields[2].data() + fields[2].size() ||
        mark.entry == 0) {
      return std::nullopt;
    }
    mark.words = fields[3];
    if (fields[0] == "last") {
      marks.last = mark;
    } else {
      // A key listed twice yields one mark, in the first one's place with the later one's number
      // and words.
      ApplyChange(marks, {MarksChange::Kind::kMark, mark});
    }
  }
  return marks;
}

void ApplyChange(Marks& marks, const MarksChange& change) {
  // The key alone decides, so an unmark needs no matching number or words, and does nothing for an
  // unknown key.
  auto same = [&](const Mark& m) { return m.key == change.mark.key; };
  switch (change.kind) {
    case MarksChange::Kind::kMark:
      if (auto it = std::find_if(marks.marked.begin(), marks.marked.end(), same);
          it != marks.marked.end()) {
        *it = change.mark;
      } else {
        marks.marked.push_back(change.mark);
      }
      return;
    case MarksChange::Kind::kUnmark:
      std::erase_if(marks.marked, same);
      return;
    case MarksChange::Kind::kLast:
      marks.last = change.mark;
      return;
  }
}

namespace {

// Reads the file for a merge or at start: its marks, moving a damaged or unreadable file
// aside. `saved` false when it could be neither read nor moved.
MarksFileResult ReadOrMoveAside(DataFolder& folder) {
  MarksFileResult result;
  const FolderRead read = folder.Read(kMarksFileName);
  // No file yet leaves saved true, so the first save can create it.
  if (read.error == ENOENT) return result;
  std::optional<Marks> marks;
  if (read.error == 0) marks = ParseMarks(read.bytes);
  if (marks) {
    result.marks = std::move(*marks);
    return result;
  }
  // Short enough for row 25 with ".  Press Esc.".
  const std::string why = read.error == 0 ? "damaged" : "unreadable (" + StrError(read.error) + ")";
  const MovedAside moved = folder.MoveAside(kMarksFileName);
  // The marks stay empty and saved stays true, so a save goes on to write a new file holding just
  // its own changes.
  if (moved.error == 0) {
    result.message = "Marks file " + why + "; moved to " + moved.name;
  } else {
    // Makes SaveChanges skip the write, which leaves the file that could not be moved as it is.
    result.saved = false;
    result.message = "Marks file " + why + "; marks not saved";
  }
  return result;
}

}  // namespace

MarksFileResult LoadMarks(DataFolder& folder) {
  // Without a folder there is nothing to read; the first save says so.
  if (folder.Where().empty()) return {};
  return ReadOrMoveAside(folder);
}

MarksFileResult SaveChanges(DataFolder& folder, std::span<const MarksChange> changes) {
  if (folder.Where().empty()) {
    return MarksFileResult{{}, false, "Marks not saved: no home folder"};
  }
  // The lock is taken before the read and held past the write, so two runs cannot start from the
  // same contents and lose each other's changes. A return added in between would have to unlock
  // first.
  if (const int error = folder.Lock(); error != 0) {
    return MarksFileResult{{}, false, "Marks not saved: " + StrError(error)};
  }
  MarksFileResult result = ReadOrMoveAside(folder);
  for (const MarksChange& change : changes) ApplyChange(result.marks, change);
  if (result.saved) {
    if (const int error = folder.Replace(kMarksFileName, FormatMarks(result.marks)); error != 0) {
      result.saved = false;
      result.message = "Marks not saved: " + StrError(error);
    }
  }
  folder.Unlock();
  return result;
}

KeyIndex::KeyIndex(const CorpusData& data) {
  AttachCorpus(corpus_, data);
}

std::optional<std::uint16_t> KeyIndex::Find(std::uint64_t key, std::uint16_t hint) {
  // Tried first because it costs at most one entry load. It also settles equal texts: if entries 5
  // and 9 share a key, hint 9 gives 9, while hint 7 gives 5 from the scan below.
  if (hint >= 1 && hint <= corpus_.TotalEntries) {
    if (!keys_.empty()) {
      if (keys_[hint - 1u] == key) return hint;
    } else {
      LoadEntry(corpus_, hint);
      if (TextKey(corpus_) == key) return hint;
    }
  }
  // An empty table means not built yet; once filled, it serves later lookups without loading
  // entries.
  if (keys_.empty()) {
    keys_.resize(corpus_.TotalEntries);
    for (std::uint16_t n = 1; n <= corpus_.TotalEntries; ++n) {
      LoadEntry(corpus_, n);
      keys_[n - 1u] = TextKey(corpus_);
    }
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return static_cast<std::uint16_t>(i + 1);
  }
  return std::nullopt;
}

}  // namespace quillory

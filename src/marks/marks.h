// The reader's marks: the entries marked as favourites and the entry on screen when the reader
// last quit, kept in one plain-text file of the data folder, each by a key of its text so that
// a new edition of the collection, which moves entries, still finds them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/corpus.h"
#include "platform/data_folder.h"

namespace quillory {

inline constexpr std::string_view kMarksFileName = "marks";

// A text as a mark keeps it: the key of its text, the number its entry had, its first words.
struct Mark {
  std::uint64_t key = 0;
  std::uint16_t entry = 0;
  std::string words;  // UTF-8
  friend bool operator==(const Mark&, const Mark&) = default;
};

struct Marks {
  std::vector<Mark> marked;  // in the order they were marked
  std::optional<Mark> last;  // the entry on screen when the reader last quit
  friend bool operator==(const Marks&, const Marks&) = default;
};

// The key of the entry in EntryLines: the 64-bit FNV-1a hash of its letters and digits,
// lower-cased (the other bytes of the code page count as they are), so that the same text
// with other line breaks, spacing or punctuation keeps its key.
std::uint64_t TextKey(const CorpusState& corpus);
// The entry in EntryLines as a mark: its key, CurrentEntry `entry`, and its first words
// (at most 40 characters of its first line with text, cut at a word).
Mark MarkOfEntry(const CorpusState& corpus, std::uint16_t entry);

// The file's text: a comment saying what the lines are, then "mark" and "last" lines, each
// with the key in 16 hex digits, the entry number and the first words, between tabs.
std::string FormatMarks(const Marks& marks);
// The marks of a file's text; none when a line is not one FormatMarks writes (a damaged file).
std::optional<Marks> ParseMarks(std::string_view text);

// One change the reader makes, to be merged into what the file holds by then.
struct MarksChange {
  enum class Kind { kMark, kUnmark, kLast };
  Kind kind;
  Mark mark;
};
// The change made: a mark added (or, for a key already marked, its number and words
// brought up to date), a key's mark removed, or the last entry set.
void ApplyChange(Marks& marks, const MarksChange& change);

// What reading or saving the file came to.
struct MarksFileResult {
  Marks marks;          // what the file holds (after a save: with the change merged in)
  bool saved = true;    // false: the file could not be read safely, or written
  std::string message;  // for the reader, when something went wrong; empty otherwise
};
// Reads the marks file. A damaged or unreadable file is moved aside (the message names its
// new name) and counts as empty; when it cannot be moved, nothing may be saved over it.
// No file yet is no marks and no message.
MarksFileResult LoadMarks(DataFolder& folder);
// Merges `changes`, in order, into the file as it is now, under the folder's lock, and
// writes the result atomically; a damaged file is moved aside first. When the file cannot
// be written, the message says why.
MarksFileResult SaveChanges(DataFolder& folder, std::span<const MarksChange> changes);

// Finds entries of a collection by the key of their text.
class KeyIndex {
 public:
  explicit KeyIndex(const CorpusData& data);
  // The entry whose text has `key`: `hint` (the number a mark kept) when it still has it,
  // else the first entry that does, by a look through the collection (once for all
  // lookups); none when no entry has it any more.
  std::optional<std::uint16_t> Find(std::uint64_t key, std::uint16_t hint);
  std::uint16_t TotalEntries() const { return corpus_.TotalEntries; }

 private:
  CorpusState corpus_;
  std::vector<std::uint64_t> keys_;  // by entry number - 1, once built
};

}  // namespace quillory

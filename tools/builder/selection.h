// Scoring and selection: which cookie texts the ten sections take, judged on what a text
// says, who says it and how it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/corpus.h"
#include "tools/builder/cookie_reader.h"
#include "tools/builder/similarity.h"
#include "tools/builder/wrap.h"

namespace quillory::builder {

// How a dictionary entry begins, weakest to strongest.
enum DefinitionForm {
  kNoDefinition,
  kDefinitionLike,  // a heading that ends in ':' ("The Official MBA Handbook on ...:")
  kTerm,            // a short term and a colon ("Ambiguity:", "Acceptance testing:")
  kPartOfSpeech,    // a head word and its part of speech ("Absentee, n.:", "Adore, v.:")
};

enum Theme { kMenWomen, kLove, kMarriage, kThemeCount };

struct Candidate {
  std::string file;
  int position = 0;  // number of the text inside its file
  int line = 0;      // the line of its file where the text's cookie starts
  std::vector<std::string> lines;
  std::string lower;  // the text without its attributions, lower-cased, for theme tests
  std::string key;    // NearDuplicateKey
  std::vector<std::uint64_t> trigrams;  // WordTrigrams of NearDuplicateWords
  bool source_fits = false;             // every source line fitted, so its breaks are kept
  bool definition = false;              // a head word and its definition
  std::string head_word;                // lower-cased, for the dictionary's order
  std::array<double, kThemeCount> theme_score{};
  std::size_t stored = 0;  // plain stored bytes: leading CR LF, lines with CR LF, '}'
  std::uint64_t hash = 0;
  bool taken = false;
};

// Classifies an entry by its first line.
DefinitionForm DefinitionFormOf(const std::string& first_line);

// True when the entry is a definition: a head word with its part of speech or a short term
// and a colon, followed by a definition (not a list, not nothing).
bool IsDefinition(const std::vector<std::string>& lines);

// The first line of a definition in the dictionary's one style of head word, "Word, n.:".
// A bare term gets the part of speech its definition shows: "Academy:" over "A modern
// school ..." defines a noun, "Armadillo:" over "To provide weapons ..." a verb; and every
// head word takes a capital and its part of speech one spelling ("belief, n:" becomes
// "Belief, n.:"). A first line that shows no plain part of speech stays as it is.
std::string WithPartOfSpeech(const std::vector<std::string>& lines);

// The head word of a definition, lower-cased ("Absentee, n.:" -> "absentee").
std::string HeadWord(const std::string& first_line);

// The words an entry says, lower-cased letters and digits only, without a heading
// ("Murphy's Law:", "QOTD:"), speaker labels and nicks ("<Knghtbrd>", "Norm:") and
// attributions.
std::vector<std::string> NearDuplicateWords(const std::vector<std::string>& lines);

// NearDuplicateWords run together: two copies of a text that differ only in those, in
// spacing or in punctuation share it.
std::string NearDuplicateKey(const std::vector<std::string>& lines);

// The stable name of a text in the editorial decisions: the 64-bit FNV-1a hash of its
// NearDuplicateKey (offset basis 14695981039346656037, prime 1099511628211) as 16
// lower-case hex digits.
std::string DecisionKey(const std::string& near_duplicate_key);

// What a book of quotations does not print, where code can see it.
enum class RuleReason {
  kNone,
  kChat,         // a chat log: a line that opens with "<nick>"
  kMailAddress,  // an e-mail address or a message ID ("<1992Jan5.12@host.edu>")
  kEditorsNote,  // "[... Ed.]", "[ed. note ...]", "Editor's note:"
  kCode,         // program code or a drawing
  kLabel,        // the disclaimer file's labels and notices
  kPrediction,   // a fortune-cookie prediction ("You will be ...")
};
inline constexpr int kRuleReasonCount = 7;

// The name of a reason, for the build log ("chat", "mail address", ...).
const char* RuleReasonName(RuleReason reason);

// Why the entry, read from cookie file `file`, is left out, or kNone.
RuleReason RuleRejection(const std::vector<std::string>& lines, const std::string& file);

// True when the editorial rule for a general audience leaves the entry out.
bool IsExcluded(const std::vector<std::string>& lines, const std::string& key);

// How well `lower` (a lower-cased text) from cookie file `file` keeps to `theme`: the
// themed file counts most, a theme word early in the text more than one late, and a loose
// idiom ("I'd love to", "loves company") or program code counts against. 0 or less: off theme.
double ThemeScore(const std::string& lower, const std::string& file, Theme theme);

// Counts of what reading left out, for the build log.
struct ReadStats {
  int texts = 0;
  int rejected_characters = 0;
  int rejected_layout = 0;
  int rejected_length = 0;
  int no_text = 0;
  int duplicates = 0;
  int contained = 0;
  int excluded = 0;
  int similar = 0;  // word 3-gram Jaccard index kSameQuotation or more with a kept text
  std::array<int, kRuleReasonCount> rules{};
};

// A candidate made from one cookie text, or false (with the reason counted) when it cannot
// be one.
bool MakeCandidate(const RawText& raw, Candidate& c, ReadStats& stats);

// Drops exact near-duplicates (keeping the copy from a themed file, then the plainest),
// texts wholly contained in another, and texts that say much the same as one kept before
// them in that order (word 3-gram Jaccard index kSameQuotation or more); the survivors keep
// their reading order.
std::vector<Candidate> DropNearDuplicates(std::vector<Candidate> candidates, ReadStats& stats);

}  // namespace quillory::builder

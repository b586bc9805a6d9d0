// The corpus builder: reads the fortune cookie files, chooses the 5,049 entries of the ten
// sections, builds the Dictionary, encodes the seven Volumes with their VolumeIndex blocks,
// checks every entry by decoding it with the program's own LoadEntry, and writes the C++
// source of the compiled-in collection and the same blocks as files for inspection.
//
// Usage: quillory_corpus_builder FORTUNE_DIR OUTPUT_CPP OUTPUT_DIR
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/corpus.h"

namespace {

using quillory::kDictionaryCodes;
using quillory::kDictionaryFirstCode;
using quillory::kDictionaryRecordBytes;
using quillory::kSectionCount;
using quillory::kVolumeCount;
using quillory::kVolumeIndexBytes;

// The shape of the collection: entries per Volume and per section.
constexpr std::array<int, kVolumeCount> kEntryCounts = {708, 713, 655, 703, 776, 899, 595};
static_assert(std::all_of(kEntryCounts.begin(), kEntryCounts.end(),
                          [](int n) { return n >= 1 && n <= quillory::kMaxVolumeEntries; }),
              "a VolumeIndex has room for 1 to 1100 entry offsets");
constexpr std::array<int, kSectionCount> kSectionSizes = {2930, 266, 114, 151, 128,
                                                          276,  43,  605, 177, 359};
// Tighter than the stored format allows, so that every framed page fits between the bars.
constexpr int kMaxColumns = 68;
constexpr int kMaxTextLines = 15;  // plus the empty first and last line: 17
constexpr std::size_t kMaxVolumeBytes = quillory::kMaxVolumeBytes;
// Fortune prose is wrapped at 72..78 columns; a line shorter than this inside a block that
// has to be re-wrapped marks verse or a layout that re-wrapping would spoil.
constexpr int kMinProseLine = 45;
// Inside a paragraph every line but the last reaches about this far: a sentence that ends
// well before it closes a line of a list, and a first line this wide that leaves its
// sentence open goes on in the deeper indented lines under it (a hanging indent).
constexpr int kMinWrappedLine = 60;
// The longest definition-like entry (a heading and a colon) that fills up the dictionary.
constexpr int kMaxDefinitionLikeLines = 4;

// Files that are drawings or not English reading matter.
const std::set<std::string> kSkippedFiles = {"art", "ascii-art", "ethnic", "translate-me"};
// Files whose entries are on a section's theme by where they are filed.
const std::set<std::string> kThemedFiles = {"definitions", "love", "men-women"};

struct Candidate {
  std::string file;
  int position = 0;  // entry number inside its file
  std::vector<std::string> lines;
  std::string lower;  // the text without its attributions, lower-cased, for theme tests
  std::string key;    // the letters and digits of `lower`: near-duplicates share it
  bool attributed = false;
  int definition = 0;      // how much the entry looks like a dictionary entry (DefinitionForm)
  std::size_t stored = 0;  // plain stored bytes: leading CR LF, lines with CR LF, '}'
  std::uint64_t hash = 0;
  bool taken = false;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "corpus builder: %s\n", message.c_str());
  std::exit(1);
}

int Columns(std::string_view line) {
  int width = 0;
  for (char c : line) width += c == '\t' ? 8 : 1;
  return width;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

bool StartsWithBlank(std::string_view s) {
  return !s.empty() && (s[0] == ' ' || s[0] == '\t');
}

bool IsAttribution(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line.substr(first, 2) == "--";
}

std::string Indentation(const std::string& line) {
  return line.substr(0, line.find_first_not_of(" \t"));
}

// A run of lines that belong together: a prose paragraph, an attribution with the lines
// that continue it, or (with no lines) an empty line.
struct Paragraph {
  std::vector<std::string> lines;
  bool attribution = false;
  std::string continuation;  // the indentation of its lines after the first
};

bool EndsWith(const std::string& line, char c) {
  return !line.empty() && line.back() == c;
}

// Where the text starts after a label that opens a line of a dialogue, an interview, a chat
// or a list ("Q:", "Norm:  Hey", "A.  Borofkin.", "<Viiru> wolfie", "* ", "(7)\tYou",
// "12. Then"), or 0 when the line has none.
std::size_t LabelEnd(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  auto alpha = [&line](std::size_t at) {
    return at < line.size() && std::isalpha(static_cast<unsigned char>(line[at]));
  };
  auto digit = [&line](std::size_t at) {
    return at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
  };
  std::size_t min_gap = 1;
  if (std::isupper(static_cast<unsigned char>(line[i]))) {
    const std::size_t name = i;
    while (alpha(i) && i - name < 12) ++i;
    // A second name: "Nurse Donna:"
    if (i + 1 < line.size() && line[i] == ' ' &&
        std::isupper(static_cast<unsigned char>(line[i + 1]))) {
      const std::size_t second = ++i;
      while (alpha(i) && i - second < 12) ++i;
      if (i >= line.size() || line[i] != ':') return 0;
    }
    if (i < line.size() && line[i] == '.' && i == name + 1) {
      min_gap = 2;  // "A.  Borofkin.", not "A. Smith said"
    } else if (i >= line.size() || line[i] != ':') {
      return 0;
    }
    ++i;
  } else if (line[i] == '<') {
    // A nick in a chat log: "<Viiru> wolfie: ..."
    const std::size_t close = line.find('>', i);
    if (close == std::string::npos || close > i + 16 || line.find(' ', i) < close) return 0;
    i = close + 1;
  } else if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == ' ') {
    ++i;
  } else if (line[i] == '(') {
    const std::size_t inside = ++i;
    while ((digit(i) || alpha(i)) && i - inside < 3) ++i;
    if (i == inside || i >= line.size() || line[i] != ')') return 0;
    ++i;
  } else if (digit(i)) {
    const std::size_t number = i;
    while (digit(i) && i - number < 2) ++i;
    if (i >= line.size() || (line[i] != '.' && line[i] != ')')) return 0;
    ++i;
  } else {
    return 0;
  }
  if (i == line.size()) return i;
  const std::size_t text = line.find_first_not_of(' ', i);
  if (text == std::string::npos || text - i < min_gap) return 0;
  return text;
}

bool EndsSentence(const std::string& line) {
  return !line.empty() && std::string_view(".?!\"')]").find(line.back()) != std::string::npos;
}

// A short line that ends in a colon heads what follows ("Humor in the Court:").
bool IsHeading(const std::string& line) {
  return EndsWith(line, ':') && Columns(line) < kMinProseLine;
}

// Which lines open an attribution. An entry never opens with one, and a "--" at the start
// of a line is a dash where it goes on with a sentence left open ("... all excited about
// nothing" / "-- and then marry him.") or where it marks the items of a list of such lines.
std::vector<bool> AttributionLines(const std::vector<std::string>& lines) {
  std::vector<bool> opens(lines.size(), false);
  bool dashes = false;  // the entry's "--" lines at the margin are the marks of a list
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsAttribution(lines[i])) continue;
    const bool at_margin = lines[i][0] == '-';
    if (i == 0 || (at_margin && dashes)) {
      dashes = dashes || at_margin;
      continue;
    }
    const std::string& previous = lines[i - 1];
    opens[i] = !at_margin || previous.empty() || StartsWithBlank(previous) ||
               IsAttribution(previous) || EndsSentence(previous);
  }
  return opens;
}

// Splits an entry into paragraphs by indentation. An entry either indents the first line of
// each paragraph ("\tFirst line" then "continuation"), or indents a whole body under its
// head line (the lines under "Absentee, n.:" all start with a TAB); which one shows where a
// wrapped line is followed by a shallower one that goes on with its sentence. An empty
// line, an attribution, a labelled line ("Q:", "(7)"), the line after a heading, or a line
// indented otherwise than the paragraph's continuation starts a new paragraph, and a run of
// lines that each hold whole sentences is a list of one-line paragraphs. An attribution
// goes on over the lines under its "--" (but not a "[...]" note). Each paragraph gets the
// indentation its wrapped lines continue at.
std::vector<Paragraph> SplitParagraphs(const std::vector<std::string>& lines) {
  bool first_lines_indented = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& previous = lines[i - 1];
    const std::string& line = lines[i];
    if (previous.empty() || line.empty() || IsAttribution(previous) || IsAttribution(line)) {
      continue;
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (Columns(Indentation(line)) < Columns(Indentation(previous)) &&
        Columns(previous) >= kMinProseLine && !IsHeading(line) &&
        (std::islower(static_cast<unsigned char>(line[first])) || !EndsSentence(previous))) {
      first_lines_indented = true;
    }
  }
  const std::vector<bool> attributions = AttributionLines(lines);
  std::vector<Paragraph> paragraphs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) {
      paragraphs.emplace_back();
      continue;
    }
    const bool attribution = attributions[i];
    const int indent = Columns(Indentation(line));
    bool joins = false;
    if (!paragraphs.empty() && !paragraphs.back().lines.empty() && !attribution &&
        LabelEnd(line) == 0) {
      const Paragraph& p = paragraphs.back();
      const std::string& head = p.lines[0];
      const int first = Columns(Indentation(head));
      const std::string& last = p.lines.back();
      if (IsHeading(last)) {
        joins = false;
      } else if (p.attribution) {
        // "[Once is too often.  Ed.]" under an attribution is a note of its own.
        joins = indent > first || (indent == first && line[Indentation(line).size()] != '[');
      } else if (EndsSentence(last) && Columns(last) < kMinWrappedLine &&
                 indent == Columns(Indentation(last))) {
        // One sentence a line, well short of where prose is wrapped: a list.
        joins = false;
      } else if (p.lines.size() > 1) {
        joins = indent == Columns(Indentation(p.lines[1]));
      } else if (indent > first) {
        // A hanging indent: a wrapped first line goes on under its label ("Q.  ...").
        joins = Columns(head) >= kMinWrappedLine && !EndsSentence(head);
      } else if (first_lines_indented) {
        joins = indent < first || indent == 0;
      } else {
        joins = true;
      }
    }
    if (!joins) paragraphs.push_back(Paragraph{{}, attribution, {}});
    paragraphs.back().lines.push_back(line);
  }
  // A run of lines that each hold whole sentences is a list, one item a line.
  std::vector<Paragraph> split;
  for (Paragraph& p : paragraphs) {
    bool list = !p.attribution && p.lines.size() > 1;
    for (std::size_t i = 0; i < p.lines.size() && list; ++i) {
      const std::string& line = p.lines[i];
      const char opening = line[line.find_first_not_of(" \t")];
      list = EndsSentence(line) && !line.ends_with("...") &&
             !std::islower(static_cast<unsigned char>(opening));
    }
    if (!list) {
      split.push_back(std::move(p));
      continue;
    }
    for (std::string& line : p.lines) split.push_back(Paragraph{{std::move(line)}, false, {}});
  }
  for (Paragraph& p : split) {
    if (p.lines.empty()) continue;
    const std::string& head = p.lines[0];
    if (p.lines.size() > 1) {
      p.continuation = Indentation(p.lines[1]);
    } else if (p.attribution) {
      p.continuation = Indentation(head) + "   ";  // under the name, past the "-- "
    } else if (const std::size_t text = LabelEnd(head); text > 0) {
      // Under the text after the label, as a list or a dialogue is laid out.
      p.continuation = std::string(static_cast<std::size_t>(Columns(head.substr(0, text))), ' ');
    } else if (!first_lines_indented) {
      // A body under its head line ("Absentee, n.:") hangs at its own indentation.
      p.continuation = Indentation(head);
    }
  }
  return split;
}

// Fills the words of one paragraph to kMaxColumns: the first line keeps its indentation and
// the others take `continuation`. False when a word alone is too wide.
bool FillParagraph(const std::vector<std::string>& paragraph, const std::string& continuation,
                   std::vector<std::string>& out) {
  std::string body;
  for (const std::string& line : paragraph) {
    const std::size_t first = line.find_first_not_of(" \t");
    // A word broken at its own hyphen ("well-" / "known") joins up again.
    const bool hyphenated = body.size() >= 2 && body.back() == '-' &&
                            std::isalpha(static_cast<unsigned char>(body[body.size() - 2])) &&
                            std::isalpha(static_cast<unsigned char>(line[first]));
    if (!body.empty() && !hyphenated) body += ' ';
    body += line.substr(first);
  }
  // Words keep the spacing that followed them (two spaces after a full stop stay two).
  std::vector<std::string> words;
  std::vector<std::string> gaps;
  std::size_t i = 0;
  while (i < body.size()) {
    const std::size_t end = body.find(' ', i);
    const std::size_t word_end = end == std::string::npos ? body.size() : end;
    std::size_t next = word_end;
    while (next < body.size() && body[next] == ' ') ++next;
    words.push_back(body.substr(i, word_end - i));
    gaps.push_back(body.substr(word_end, next - word_end));
    i = next;
  }
  std::string line = Indentation(paragraph[0]);
  bool line_has_word = false;
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::string trial = line;
    if (line_has_word) trial += gaps[w - 1];
    trial += words[w];
    if (Columns(trial) <= kMaxColumns) {
      line = trial;
      line_has_word = true;
      continue;
    }
    if (!line_has_word) return false;
    out.push_back(line);
    line = continuation + words[w];
    if (Columns(line) > kMaxColumns) return false;
  }
  out.push_back(line);
  return true;
}

bool LooksLikeLayout(const std::string& line) {
  // Runs of spaces inside a line, other than after punctuation or a label, align columns.
  const std::size_t label_end = LabelEnd(line);
  const std::size_t first = std::max(line.find_first_not_of(" \t"), label_end);
  for (std::size_t i = first + 1; i + 1 < line.size(); ++i) {
    if (line[i] == ' ' && line[i + 1] == ' ' && line[i - 1] != ' ' &&
        std::string_view(".?!:;,\"')").find(line[i - 1]) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// Re-wraps, each as one whole, the paragraphs that are too wide; false when a too-wide
// paragraph is verse, a table or a drawing.
bool Rewrap(std::vector<std::string>& lines) {
  const std::vector<Paragraph> paragraphs = SplitParagraphs(lines);
  std::vector<std::string> out;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    const std::vector<std::string>& paragraph = paragraphs[p].lines;
    if (paragraph.empty()) {
      out.emplace_back();
      continue;
    }
    const bool too_wide = std::any_of(paragraph.begin(), paragraph.end(),
                                      [](const auto& l) { return Columns(l) > kMaxColumns; });
    if (!too_wide) {
      out.insert(out.end(), paragraph.begin(), paragraph.end());
      continue;
    }
    // Prose is wrapped wide, so a short line before the last is verse or a list.
    if (!paragraphs[p].attribution) {
      for (std::size_t i = 0; i + 1 < paragraph.size(); ++i) {
        if (Columns(paragraph[i]) < kMinProseLine) return false;
      }
    }
    for (const std::string& l : paragraph) {
      if (LooksLikeLayout(l)) return false;
    }
    if (!FillParagraph(paragraph, paragraphs[p].continuation, out)) return false;
  }
  lines = std::move(out);
  return true;
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  return h;
}

std::uint64_t TextHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return Mix(h);
}

struct ReadStats {
  int entries = 0;
  int rejected_characters = 0;
  int rejected_layout = 0;
  int rejected_length = 0;
  int duplicates = 0;
  int rewrapped = 0;
  int attribution_only = 0;
};

// How a dictionary entry begins, weakest to strongest.
enum DefinitionForm {
  kNoDefinition,
  kDefinitionLike,  // a heading that ends in ':' ("The Official MBA Handbook on ...:")
  kTerm,            // a short term and a colon ("Ambiguity:", "Acceptance testing:")
  kPartOfSpeech,    // a head word and its part of speech ("Absentee, n.:", "Adore, v.:")
};

// Words that mark a law, a rule or a saying filed among the definitions rather than a
// definition of a term.
const std::set<std::string> kSayingWords = {
    "law",       "laws",        "rule",        "rules",       "axiom",      "axioms",   "principle",
    "corollary", "observation", "admonition",  "admonitions", "proverb",    "addendum", "maxim",
    "theorem",   "postulate",   "lemma",       "dictum",      "effect",     "qotd",     "paradox",
    "koan",      "question",    "commandment", "guidelines",  "truism",     "fallacy",  "syndrome",
    "credo",     "distinction", "collection",  "constant",    "department", "tip",      "trivia",
    "facts",     "handbook",    "theory",      "bumper",      "sticker",    "motto",    "re",
};
const std::set<std::string> kPartsOfSpeech = {"n",    "v",    "vt",   "vi",     "adj", "adv",
                                              "prep", "pron", "conj", "interj", "pl",  "pl.n",
                                              "n.pl", "abbr", "v.t",  "v.i"};

// Classifies an entry by its first line.
DefinitionForm DefinitionFormOf(const std::string& first_line) {
  const std::size_t start = first_line.find_first_not_of(" \t");
  const std::string line = first_line.substr(start);
  if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) return kNoDefinition;
  const std::size_t colon = line.find(':');
  const std::string head = line.substr(0, colon);
  std::vector<std::string> words;  // lower-cased, without the dots and commas around them
  {
    std::string word;
    for (char ch : head + ' ') {
      if (ch == ' ' || ch == ',' || ch == '(' || ch == ')') {
        while (!word.empty() && word.back() == '.') word.pop_back();
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
    }
  }
  if (words.empty()) return kNoDefinition;
  for (const std::string& w : words) {
    if (kSayingWords.count(w)) return kNoDefinition;
    // "Murphy's", "Agnes'": a law named after someone.
    if (w.size() >= 2 && (w.ends_with("'s") || w.back() == '\'')) return kNoDefinition;
  }
  const bool has_comma = head.find(',') != std::string::npos;
  if (has_comma && words.size() >= 2 && kPartsOfSpeech.count(words.back())) return kPartOfSpeech;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if ((words[i] == "n" || words[i] == "adj" || words[i] == "v") &&
        head.find(", " + words[i] + ".") != std::string::npos) {
      return kPartOfSpeech;
    }
  }
  if (colon == std::string::npos) return kNoDefinition;
  if (words.size() <= 4 && !has_comma) return kTerm;
  return line.back() == ':' ? kDefinitionLike : kNoDefinition;
}

// One fortune entry as it stood in its file, cleaned up and brought within the limits, or
// nothing when it cannot be.
bool MakeCandidate(const std::vector<std::string>& raw, Candidate& c, ReadStats& stats) {
  std::vector<std::string> lines;
  for (const std::string& r : raw) lines.push_back(TrimRight(r));
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return false;
  ++stats.entries;
  for (const std::string& line : lines) {
    for (unsigned char ch : line) {
      // Only plain ASCII: 127..254 are Dictionary codes, and '}' and '~' have a meaning.
      const bool printable = ch >= 32 && ch <= 126 && ch != '}' && ch != '~';
      if (!printable && ch != '\t') {
        ++stats.rejected_characters;
        return false;
      }
    }
  }
  // A TAB after text aligns to the next tab stop, which LoadEntry's eight spaces would not
  // reproduce: spaces up to that stop do.
  for (std::string& line : lines) {
    const std::size_t first = line.find_first_not_of(" \t");
    std::string expanded = line.substr(0, first);
    int column = Columns(expanded);
    for (std::size_t i = first; i < line.size(); ++i) {
      if (line[i] == '\t') {
        do {
          expanded += ' ';
        } while (++column % 8 != 0);
      } else {
        expanded += line[i];
        ++column;
      }
    }
    line = std::move(expanded);
  }
  const bool too_wide = std::any_of(lines.begin(), lines.end(),
                                    [](const std::string& l) { return Columns(l) > kMaxColumns; });
  if (too_wide) {
    if (!Rewrap(lines)) {
      ++stats.rejected_layout;
      return false;
    }
    ++stats.rewrapped;
  }
  if (static_cast<int>(lines.size()) > kMaxTextLines) {
    ++stats.rejected_length;
    return false;
  }
  c.lines = std::move(lines);
  c.stored = 3;
  std::string joined;
  for (const std::string& l : c.lines) {
    c.stored += l.size() + 2;
    joined += l;
    joined += '\n';
  }
  c.hash = TextHash(joined);
  // Themes and duplicates are judged on what the entry says, not on who said it or where:
  // a title like "Time Enough for Love" makes no love story.
  for (const Paragraph& p : SplitParagraphs(c.lines)) {
    if (p.attribution) c.attributed = true;
    if (p.attribution || p.lines.empty()) continue;
    for (const std::string& l : p.lines) {
      for (char ch : l) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        c.lower += lower;
        if (IsLetter(lower) || (lower >= '0' && lower <= '9')) c.key += lower;
      }
      c.lower += '\n';
    }
  }
  // Nothing to read: a name alone ("-- Owen Meredith") or no letters at all.
  if (c.key.empty() || (c.lines.size() == 1 && IsAttribution(c.lines[0]))) {
    ++stats.attribution_only;
    return false;
  }
  c.definition = DefinitionFormOf(c.lines[0]);
  return true;
}

// True when `key` repeats an entry already kept: the same letters and digits, or the same
// with a little more at the end (an attribution run into the text, "-W. C. Fields").
bool IsNearDuplicate(const std::set<std::string>& seen, const std::string& key) {
  constexpr std::size_t kMinShared = 30;
  constexpr std::size_t kMaxTail = 60;
  // The kept keys that start with `key` follow it directly in order.
  const auto after = seen.lower_bound(key);
  if (after != seen.end() && after->starts_with(key) &&
      (*after == key || (key.size() >= kMinShared && after->size() - key.size() <= kMaxTail))) {
    return true;
  }
  for (std::size_t tail = 1; tail <= kMaxTail && key.size() >= kMinShared + tail; ++tail) {
    if (seen.count(key.substr(0, key.size() - tail))) return true;
  }
  return false;
}

std::vector<Candidate> ReadFortunes(const std::filesystem::path& folder, ReadStats& stats) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    // The .dat indexes and .u8 links sit beside the plain files.
    if (!item.is_regular_file() || item.is_symlink() || name.find('.') != std::string::npos)
      continue;
    if (kSkippedFiles.count(name)) continue;
    names.push_back(name);
  }
  // The themed files come first, so that of two copies of an entry the one kept is the one
  // filed under its theme.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const bool a_themed = kThemedFiles.count(a) > 0;
    const bool b_themed = kThemedFiles.count(b) > 0;
    return a_themed != b_themed ? a_themed : a < b;
  });
  std::vector<Candidate> candidates;
  std::set<std::string> seen;  // the keys of the entries kept
  for (const std::string& name : names) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) Fail("cannot read " + (folder / name).string());
    std::vector<std::string> raw;
    std::string line;
    int position = 0;
    auto flush = [&] {
      Candidate c;
      c.file = name;
      c.position = ++position;
      if (MakeCandidate(raw, c, stats)) {
        if (!IsNearDuplicate(seen, c.key)) {
          seen.insert(c.key);
          candidates.push_back(std::move(c));
        } else {
          ++stats.duplicates;
        }
      }
      raw.clear();
    };
    while (std::getline(in, line)) {
      if (TrimRight(line) == "%") {
        flush();
      } else {
        raw.push_back(line);
      }
    }
    flush();
  }
  return candidates;
}

// A word test on the lower-cased text: `stem` must start a word, and when `whole` also end
// one.
struct WordPattern {
  std::string_view stem;
  bool whole;
};

bool Mentions(const Candidate& c, const std::vector<WordPattern>& patterns) {
  for (const WordPattern& p : patterns) {
    for (std::size_t at = c.lower.find(p.stem); at != std::string::npos;
         at = c.lower.find(p.stem, at + 1)) {
      if (at > 0 && IsLetter(c.lower[at - 1])) continue;
      const std::size_t end = at + p.stem.size();
      if (p.whole && end < c.lower.size() && IsLetter(c.lower[end])) continue;
      return true;
    }
  }
  return false;
}

// Only words that mean marriage wherever they stand: "wed" is also Wednesday, a widow or an
// anniversary may have nothing to do with one; a "mate's" is a spouse's.
const std::vector<WordPattern> kMarriageWords = {
    {"marry", false},     {"marri", false},    {"marital", false},  {"wife", true},
    {"wives", true},      {"husband", true},   {"husbands", true},  {"wedding", false},
    {"wedded", true},     {"wedlock", false},  {"newlywed", false}, {"bride", false},
    {"groom", true},      {"divorc", false},   {"spouse", false},   {"matrimon", false},
    {"honeymoon", false}, {"bachelor", false}, {"monogam", false},  {"bigam", false},
    {"polygam", false},   {"alimony", false},  {"in-law", false},   {"fianc", false},
    {"nuptial", false},   {"adulter", false},  {"elope", false},    {"mate's", true},
};
const std::vector<WordPattern> kLoveWords = {
    {"love", true},  {"lover", true}, {"lovers", true},
    {"loves", true}, {"loved", true}, {"loving", true},
};
const std::vector<WordPattern> kMenWomenWords = {
    {"woman", true}, {"women", true},    {"female", false},   {"sexes", true},
    {"girl", false}, {"feminin", false}, {"masculin", false},
};

enum Theme { kMarriage, kLove, kMenWomen, kDefinitions, kAssorted, kThemeCount };

Theme ThemeOf(const Candidate& c) {
  if (Mentions(c, kMarriageWords)) return kMarriage;
  if (c.file == "love" || Mentions(c, kLoveWords)) return kLove;
  if (c.file == "men-women" || Mentions(c, kMenWomenWords)) return kMenWomen;
  // The laws, rules and quotes of the day filed among the definitions are assorted reading.
  if ((c.file == "definitions" && c.definition != kNoDefinition) || c.definition == kPartOfSpeech) {
    return kDefinitions;
  }
  return kAssorted;
}

// How one section is filled: from a theme's candidates, optionally only unattributed ones
// (the "of my own" sections) or short ones, keeping the mean stored size near a target so
// that the Volumes stay within their 65,536 bytes.
struct SectionRule {
  int section;  // 1..10
  Theme theme;
  bool unattributed;
  int max_text_lines;
  std::size_t target_mean;
  bool file_order;  // keep the source order (the dictionary stays alphabetical)
};

// Sections with few candidates choose first, so the big pools fill the rest.
const std::vector<SectionRule> kSectionRules = {
    {7, kMarriage, true, kMaxTextLines, 150, false},
    {6, kMarriage, false, kMaxTextLines, 150, false},
    {5, kLove, true, kMaxTextLines, 100, false},
    {4, kLove, false, kMaxTextLines, 100, false},
    {3, kMenWomen, true, kMaxTextLines, 110, false},
    {2, kMenWomen, false, kMaxTextLines, 110, false},
    {10, kDefinitions, false, kMaxTextLines, 140, true},
    {9, kAssorted, true, kMaxTextLines, 115, false},
    {8, kAssorted, false, 2, 55, false},
    {1, kAssorted, false, kMaxTextLines, 118, false},
};

struct Selection {
  std::array<std::vector<const Candidate*>, kSectionCount + 1> sections;
  std::array<int, kSectionCount + 1> pool_sizes{};
};

// The chosen entries, in a shuffled order of their own for each section (so that one
// section's choice leaves no trace in the order of the next): the largest size cap whose
// first `count` candidates keep the mean within the target; the shortest ones when none does.
std::vector<Candidate*> Choose(std::vector<Candidate*> pool, std::size_t count,
                               std::size_t target_mean, int section) {
  auto key = [section](const Candidate* c) {
    return Mix(c->hash + static_cast<std::uint64_t>(section) * 0x9e3779b97f4a7c15ull);
  };
  std::sort(pool.begin(), pool.end(), [&key](const Candidate* a, const Candidate* b) {
    return key(a) != key(b) ? key(a) < key(b) : a->position < b->position;
  });
  std::vector<std::size_t> caps;
  for (const Candidate* c : pool) caps.push_back(c->stored);
  std::sort(caps.begin(), caps.end());
  caps.erase(std::unique(caps.begin(), caps.end()), caps.end());
  std::vector<Candidate*> best;
  for (auto cap = caps.rbegin(); cap != caps.rend(); ++cap) {
    std::vector<Candidate*> chosen;
    std::size_t total = 0;
    for (Candidate* c : pool) {
      if (chosen.size() == count) break;
      if (c->stored <= *cap) {
        chosen.push_back(c);
        total += c->stored;
      }
    }
    if (chosen.size() < count) break;
    best = chosen;
    if (total <= target_mean * count) return best;
  }
  return best;
}

Selection Select(std::vector<Candidate>& candidates) {
  Selection selection;
  std::array<std::vector<Candidate*>, kThemeCount> themes;
  for (Candidate& c : candidates) themes[ThemeOf(c)].push_back(&c);
  for (const SectionRule& rule : kSectionRules) {
    const std::size_t count = kSectionSizes[rule.section - 1];
    auto eligible = [&](bool strict) {
      std::vector<Candidate*> pool;
      for (Candidate* c : themes[rule.theme]) {
        if (c->taken) continue;
        if (strict && rule.unattributed && c->attributed) continue;
        const int lines = static_cast<int>(c->lines.size());
        if (lines > rule.max_text_lines) continue;
        if (rule.theme == kDefinitions && c->definition < kTerm &&
            (strict || lines > kMaxDefinitionLikeLines)) {
          continue;
        }
        pool.push_back(c);
      }
      return pool;
    };
    std::vector<Candidate*> pool = eligible(true);
    // An "of my own" section short of unattributed entries takes attributed ones too, the
    // dictionary short of defined terms takes short definition-like entries.
    if (pool.size() < count) pool = eligible(false);
    selection.pool_sizes[rule.section] = static_cast<int>(pool.size());
    if (pool.size() < count) {
      Fail("section " + std::to_string(rule.section) + " (\"" +
           std::string(quillory::kSectionTitleTexts[rule.section - 1]) + "\") needs " +
           std::to_string(count) + " entries but the fortune files give only " +
           std::to_string(pool.size()) + " that fit");
    }
    std::vector<Candidate*> chosen = Choose(pool, count, rule.target_mean, rule.section);
    if (rule.file_order) {
      std::sort(chosen.begin(), chosen.end(), [](const Candidate* a, const Candidate* b) {
        return a->file != b->file ? a->file < b->file : a->position < b->position;
      });
    }
    for (Candidate* c : chosen) {
      c->taken = true;
      selection.sections[rule.section].push_back(c);
    }
  }
  return selection;
}

// ---- Dictionary ----------------------------------------------------------------------

// A string of 2..5 ASCII characters packed with its length.
using Key = std::uint64_t;
Key MakeKey(const unsigned char* s, int length) {
  Key k = static_cast<Key>(length) << 40;
  for (int i = 0; i < length; ++i) k |= static_cast<Key>(s[i]) << (8 * i);
  return k;
}

// The texts that Dictionary strings may cover: every run of characters between TABs,
// line ends and SectionMarks, joined with 0 bytes as separators.
struct Segments {
  std::vector<unsigned char> bytes;
};

// Greedy choice of the 128 strings: each round takes the string that saves most bytes in
// the text not yet covered, then covers its occurrences; counts are kept up to date by
// taking back every substring that a covered occurrence spoils.
std::vector<std::string> BuildDictionary(const Segments& segments) {
  const std::vector<unsigned char>& text = segments.bytes;
  const std::size_t n = text.size();
  std::vector<bool> covered(n, false);
  for (std::size_t i = 0; i < n; ++i) covered[i] = text[i] == 0;
  std::unordered_map<Key, int> counts;
  counts.reserve(1 << 21);
  auto free_run = [&](std::size_t at, int length) {
    if (at + length > n) return false;
    for (int i = 0; i < length; ++i) {
      if (covered[at + i]) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (int length = 2; length <= 5; ++length) {
      if (!free_run(i, length)) break;
      ++counts[MakeKey(&text[i], length)];
    }
  }
  std::vector<std::string> dictionary;
  while (dictionary.size() < static_cast<std::size_t>(kDictionaryCodes)) {
    Key best = 0;
    long best_saving = 0;
    for (const auto& [key, count] : counts) {
      const long saving = static_cast<long>(count) * (static_cast<long>(key >> 40) - 1);
      if (saving > best_saving || (saving == best_saving && saving > 0 && key < best)) {
        best = key;
        best_saving = saving;
      }
    }
    if (best_saving <= 0) break;
    const int length = static_cast<int>(best >> 40);
    std::string chosen;
    for (int i = 0; i < length; ++i) chosen += static_cast<char>((best >> (8 * i)) & 0xFF);
    dictionary.push_back(chosen);
    for (std::size_t i = 0; i + length <= n; ++i) {
      if (text[i] != static_cast<unsigned char>(chosen[0]) || !free_run(i, length) ||
          MakeKey(&text[i], length) != best) {
        continue;
      }
      // Take back every free substring that overlaps this occurrence.
      const std::size_t from = i >= 4 ? i - 4 : 0;
      for (std::size_t a = from; a < i + length; ++a) {
        for (int l = 2; l <= 5; ++l) {
          if (a + l <= i) continue;
          if (!free_run(a, l)) break;
          auto it = counts.find(MakeKey(&text[a], l));
          if (it != counts.end()) --it->second;
        }
      }
      for (int k = 0; k < length; ++k) covered[i + k] = true;
      i += length - 1;
    }
    counts.erase(best);
  }
  if (dictionary.size() < static_cast<std::size_t>(kDictionaryCodes)) {
    Fail("the selected texts give only " + std::to_string(dictionary.size()) +
         " useful Dictionary strings of the 128 needed");
  }
  return dictionary;
}

// The codes of a Dictionary by string, with the two-character beginnings of its strings
// for a quick miss.
struct CodeTable {
  std::unordered_map<Key, int> codes;
  std::vector<bool> prefixes = std::vector<bool>(256 * 256, false);
};

CodeTable MakeCodeTable(const std::vector<std::string>& dictionary) {
  CodeTable table;
  for (std::size_t i = 0; i < dictionary.size(); ++i) {
    const auto* s = reinterpret_cast<const unsigned char*>(dictionary[i].data());
    table.codes[MakeKey(s, static_cast<int>(dictionary[i].size()))] =
        kDictionaryFirstCode + static_cast<int>(i);
    table.prefixes[s[0] * 256 + s[1]] = true;
  }
  return table;
}

// The shortest encoding of one run of characters: at each position either the character
// itself or a Dictionary string, chosen by dynamic programming from the end. step[i] and
// code[i] (-1 for the character itself) describe the choice at i.
int OptimalParse(const unsigned char* s, std::size_t n, const CodeTable& codes,
                 std::vector<int>& step, std::vector<int>& code) {
  std::vector<int> cost(n + 1, 0);
  step.assign(n + 1, 1);
  code.assign(n + 1, -1);
  for (std::size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + 1;
    if (i + 1 >= n || !codes.prefixes[s[i] * 256 + s[i + 1]]) continue;
    for (int length = 2; length <= 5 && i + length <= n; ++length) {
      auto it = codes.codes.find(MakeKey(s + i, length));
      if (it != codes.codes.end() && cost[i + length] + 1 < cost[i]) {
        cost[i] = cost[i + length] + 1;
        step[i] = length;
        code[i] = it->second;
      }
    }
  }
  return cost[0];
}

void EncodeRun(std::string_view run, const CodeTable& codes, std::vector<std::uint8_t>& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(run.data());
  std::vector<int> step;
  std::vector<int> code;
  OptimalParse(s, run.size(), codes, step, code);
  for (std::size_t i = 0; i < run.size(); i += step[i]) {
    out.push_back(code[i] >= 0 ? static_cast<std::uint8_t>(code[i]) : s[i]);
  }
}

// The encoded size of all segments, how often each code is used and which bytes stay
// characters.
struct ParseResult {
  long cost = 0;
  std::array<long, kDictionaryCodes> uses{};
  std::vector<bool> token_start;  // where a character or a code begins
};

ParseResult ParseAll(const Segments& segments, const CodeTable& codes) {
  const std::vector<unsigned char>& text = segments.bytes;
  ParseResult result;
  result.token_start.assign(text.size() + 1, false);
  std::vector<int> step;
  std::vector<int> code;
  std::size_t start = 0;
  for (std::size_t end = 0; end < text.size(); ++end) {
    if (text[end] != 0) continue;
    result.cost += OptimalParse(&text[start], end - start, codes, step, code);
    for (std::size_t i = 0; i < end - start; i += step[i]) {
      if (code[i] >= 0) ++result.uses[code[i] - kDictionaryFirstCode];
      result.token_start[start + i] = true;
    }
    result.token_start[end] = true;
    start = end + 1;
  }
  return result;
}

// Improves the greedy Dictionary against the optimal parse: the strings that save least
// give way to those that would save most, as long as the whole encoding gets shorter. A
// string's offer is what it saves where it spans whole tokens of the current parse (one
// code for t tokens saves t - 1 bytes).
std::vector<std::string> RefineDictionary(const Segments& segments,
                                          std::vector<std::string> dictionary) {
  constexpr int kRounds = 40;
  constexpr int kSwapsPerRound = 16;
  const std::vector<unsigned char>& text = segments.bytes;
  ParseResult current = ParseAll(segments, MakeCodeTable(dictionary));
  for (int round = 0; round < kRounds; ++round) {
    std::unordered_map<Key, long> counts;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!current.token_start[i] || text[i] == 0) continue;
      int tokens = 0;
      for (int length = 1; length <= 5 && i + length <= text.size(); ++length) {
        if (text[i + length - 1] == 0) break;
        if (current.token_start[i + length - 1]) ++tokens;
        if (length >= 2 && current.token_start[i + length] && tokens >= 2) {
          counts[MakeKey(&text[i], length)] += tokens - 1;
        }
      }
    }
    const CodeTable in_use = MakeCodeTable(dictionary);
    std::vector<std::pair<long, Key>> offers;
    for (const auto& [key, count] : counts) {
      if (!in_use.codes.count(key)) offers.emplace_back(count, key);
    }
    std::sort(offers.begin(), offers.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::pair<long, int>> weakest;
    for (int i = 0; i < kDictionaryCodes; ++i) {
      weakest.emplace_back(current.uses[i] * (static_cast<long>(dictionary[i].size()) - 1), i);
    }
    std::sort(weakest.begin(), weakest.end());
    int offered = 0;
    while (offered < kSwapsPerRound && offered < static_cast<int>(offers.size()) &&
           offers[offered].first > weakest[offered].first) {
      ++offered;
    }
    // Fewer swaps when more do not pay, down to one.
    bool improved = false;
    for (int limit = offered; limit >= 1 && !improved; limit /= 2) {
      std::vector<std::string> trial = dictionary;
      for (int j = 0; j < limit; ++j) {
        std::string s;
        const int length = static_cast<int>(offers[j].second >> 40);
        for (int i = 0; i < length; ++i) {
          s += static_cast<char>((offers[j].second >> (8 * i)) & 0xFF);
        }
        trial[weakest[j].second] = s;
      }
      ParseResult next = ParseAll(segments, MakeCodeTable(trial));
      if (next.cost < current.cost) {
        dictionary = std::move(trial);
        current = std::move(next);
        improved = true;
      }
    }
    if (!improved) break;
  }
  return dictionary;
}

// Calls `run` for each stretch a Dictionary string may cover and `byte` for the bytes
// between them (TAB, CR, LF, SectionMark).
template <typename Run, typename Byte>
void WalkEntry(const Candidate& c, bool first_of_volume, bool section_start, Run run, Byte byte) {
  if (!first_of_volume) {
    byte('\r');
    byte('\n');
  }
  for (std::size_t l = 0; l < c.lines.size(); ++l) {
    if (l == 0 && section_start) byte(quillory::kSectionMark);
    const std::string& line = c.lines[l];
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == '\t') {
        if (i > start) run(std::string_view(line).substr(start, i - start));
        if (i < line.size()) byte('\t');
        start = i + 1;
      }
    }
    byte('\r');
    byte('\n');
  }
}

// ---- Volumes ---------------------------------------------------------------------------

struct Volume {
  std::vector<std::uint8_t> text;   // through the last '}'
  std::vector<std::uint8_t> index;  // kVolumeIndexBytes
  std::size_t plain = 0;
  std::vector<const Candidate*> entries;
  std::vector<int> section_starts;  // local numbers
};

void PutWord(std::vector<std::uint8_t>& block, std::size_t offset, std::uint16_t value) {
  block[offset] = static_cast<std::uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> block) {
  block.resize((block.size() + 15) / 16 * 16, 0);
  return block;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path.string());
}

void WriteArray(std::ostream& out, const std::string& name,
                const std::vector<std::uint8_t>& bytes) {
  out << "alignas(16) constexpr std::uint8_t " << name << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  out << "\n};\n\n";
}

// The lines LoadEntry should give for an entry.
std::vector<std::string> ExpectedLines(const Candidate& c, bool first_of_volume) {
  std::vector<std::string> lines;
  if (!first_of_volume) lines.emplace_back();
  for (const std::string& l : c.lines) {
    std::string decoded;
    for (char ch : l) decoded += ch == '\t' ? std::string(8, ' ') : std::string(1, ch);
    lines.push_back(decoded);
  }
  lines.emplace_back();
  return lines;
}

void Verify(const std::array<Volume, kVolumeCount>& volumes,
            const std::vector<std::uint8_t>& dictionary_block,
            const std::array<int, kSectionCount + 1>& section_table) {
  quillory::CorpusData data;
  for (int v = 0; v < kVolumeCount; ++v) {
    data.volumes[v] = volumes[v].text;
    data.indexes[v] = volumes[v].index;
  }
  data.dictionary = dictionary_block;
  quillory::CorpusState corpus;
  corpus.data = &data;
  quillory::ComputeVolumeBounds(corpus);
  quillory::BuildSectionTable(corpus);
  quillory::ComputeTotalEntries(corpus);
  const int total = std::accumulate(kEntryCounts.begin(), kEntryCounts.end(), 0);
  if (corpus.TotalEntries != total) Fail("TotalEntries is not " + std::to_string(total));
  for (int s = 1; s <= kSectionCount; ++s) {
    if (corpus.SectionTable[s] != section_table[s]) {
      Fail("SectionTable[" + std::to_string(s) + "] is " + std::to_string(corpus.SectionTable[s]) +
           ", not " + std::to_string(section_table[s]));
    }
  }
  int marks = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    if (volumes[v].text.size() > kMaxVolumeBytes) {
      Fail("Volume " + std::to_string(v + 1) + " takes " + std::to_string(volumes[v].text.size()) +
           " bytes, more than " + std::to_string(kMaxVolumeBytes));
    }
    marks += static_cast<int>(
        std::count(volumes[v].text.begin(), volumes[v].text.end(), quillory::kSectionMark));
  }
  if (marks != kSectionCount) Fail(std::to_string(marks) + " SectionMarks instead of 10");
  std::uint16_t n = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    const Volume& volume = volumes[v];
    for (std::size_t k = 0; k < volume.entries.size(); ++k) {
      ++n;
      const quillory::EntryLocation at = quillory::LocateEntry(corpus, n);
      if (at.volume != v + 1 || at.local != k + 1) {
        Fail("entry " + std::to_string(n) + " is not located in Volume " + std::to_string(v + 1));
      }
      const bool starts_section =
          std::find(volume.section_starts.begin(), volume.section_starts.end(),
                    static_cast<int>(k + 1)) != volume.section_starts.end();
      const std::size_t mark_at =
          quillory::EntryOffset(data, v + 1, static_cast<int>(k + 1)) + (k == 0 ? 0 : 2);
      if (starts_section != (volume.text[mark_at] == quillory::kSectionMark)) {
        Fail("the SectionMark of entry " + std::to_string(n) + " is misplaced");
      }
      quillory::LoadEntry(corpus, n);
      const std::vector<std::string> expected = ExpectedLines(*volume.entries[k], k == 0);
      if (corpus.LineCount != expected.size() || corpus.LineCount > kMaxTextLines + 2) {
        Fail("entry " + std::to_string(n) + " decodes to " + std::to_string(corpus.LineCount) +
             " lines instead of " + std::to_string(expected.size()));
      }
      for (std::size_t l = 0; l < expected.size(); ++l) {
        const auto& line = corpus.EntryLines[l + 1];
        if (line.view() != expected[l] || line.size() > static_cast<std::size_t>(kMaxColumns)) {
          Fail("entry " + std::to_string(n) + " line " + std::to_string(l + 1) +
               " decodes wrongly: \"" + line.str() + "\"");
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
          if (line[i] < 32 || line[i] > 126 || line[i] == '}' || line[i] == '~') {
            Fail("entry " + std::to_string(n) + " holds a character outside the limits");
          }
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: quillory_corpus_builder FORTUNE_DIR OUTPUT_CPP OUTPUT_DIR");
  const auto started = std::chrono::steady_clock::now();
  const std::filesystem::path fortune_dir = argv[1];
  const std::filesystem::path output_cpp = argv[2];
  const std::filesystem::path output_dir = argv[3];
  if (!std::filesystem::is_directory(fortune_dir)) {
    Fail("no fortune folder " + fortune_dir.string() +
         " (install the Debian packages fortunes and fortunes-min)");
  }

  ReadStats stats;
  std::vector<Candidate> candidates = ReadFortunes(fortune_dir, stats);
  // Printed before the choice, so that a build short of entries shows what was left out.
  std::printf(
      "corpus builder: %d fortune entries read, %zu fit the limits (%d re-wrapped); left "
      "out: %d for their characters, %d for their layout, %d too long, %d duplicates, %d "
      "with no text but an attribution\n",
      stats.entries, candidates.size(), stats.rewrapped, stats.rejected_characters,
      stats.rejected_layout, stats.rejected_length, stats.duplicates, stats.attribution_only);
  std::fflush(stdout);
  const Selection selection = Select(candidates);

  // The entries in section order, flowing through the Volumes.
  std::vector<const Candidate*> order;
  std::vector<bool> starts;
  std::array<int, kSectionCount + 1> section_table{};
  for (int s = 1; s <= kSectionCount; ++s) {
    section_table[s] = static_cast<int>(order.size()) + 1;
    for (std::size_t i = 0; i < selection.sections[s].size(); ++i) {
      order.push_back(selection.sections[s][i]);
      starts.push_back(i == 0);
    }
  }

  // The Dictionary is fitted to the stretches of the chosen texts it may cover.
  Segments segments;
  {
    std::size_t v = 0;
    std::size_t k = 0;
    for (std::size_t e = 0; e < order.size(); ++e) {
      WalkEntry(
          *order[e], k == 0, starts[e],
          [&](std::string_view run) {
            segments.bytes.insert(segments.bytes.end(), run.begin(), run.end());
            segments.bytes.push_back(0);
          },
          [](std::uint8_t) {});
      if (++k == static_cast<std::size_t>(kEntryCounts[v])) {
        ++v;
        k = 0;
      }
    }
  }
  const std::vector<std::string> dictionary = RefineDictionary(segments, BuildDictionary(segments));
  const CodeTable codes = MakeCodeTable(dictionary);
  std::vector<std::uint8_t> dictionary_block(kDictionaryCodes * kDictionaryRecordBytes, 0);
  for (int i = 0; i < kDictionaryCodes; ++i) {
    const std::string& s = dictionary[i];
    dictionary_block[i * kDictionaryRecordBytes] = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), dictionary_block.begin() + i * kDictionaryRecordBytes + 1);
  }

  std::array<Volume, kVolumeCount> volumes;
  {
    std::size_t e = 0;
    for (int v = 0; v < kVolumeCount; ++v) {
      Volume& volume = volumes[v];
      volume.index.assign(kVolumeIndexBytes, 0);
      PutWord(volume.index, quillory::kEntryCountOffset,
              static_cast<std::uint16_t>(kEntryCounts[v]));
      for (int k = 0; k < kEntryCounts[v]; ++k, ++e) {
        if (volume.text.size() > 0xFFFF) {
          Fail("Volume " + std::to_string(v + 1) + " overflows 65,536 bytes at its entry " +
               std::to_string(k + 1));
        }
        PutWord(volume.index, quillory::kEntryOffsetsOffset + 2 * k,
                static_cast<std::uint16_t>(volume.text.size()));
        volume.entries.push_back(order[e]);
        if (starts[e]) volume.section_starts.push_back(k + 1);
        WalkEntry(
            *order[e], k == 0, starts[e],
            [&](std::string_view run) {
              volume.plain += run.size();
              EncodeRun(run, codes, volume.text);
            },
            [&](std::uint8_t b) {
              ++volume.plain;
              volume.text.push_back(b);
            });
        volume.text.push_back(quillory::kTerminator);
        ++volume.plain;
      }
      volume.index[quillory::kSectionStartCountOffset] =
          static_cast<std::uint8_t>(volume.section_starts.size());
      for (std::size_t j = 0; j < volume.section_starts.size(); ++j) {
        PutWord(volume.index, quillory::kSectionStartsOffset + 2 * j,
                static_cast<std::uint16_t>(volume.section_starts[j]));
      }
    }
  }

  Verify(volumes, dictionary_block, section_table);

  // Written only once everything holds, so a failed build leaves no half collection.
  std::filesystem::create_directories(output_dir);
  std::filesystem::create_directories(output_cpp.parent_path());
  std::ostringstream source;
  source << "// Generated by the corpus builder from the fortune files; do not edit.\n"
            "#include \"corpus/shipped_corpus.h\"\n\nnamespace quillory {\nnamespace {\n\n";
  for (int v = 0; v < kVolumeCount; ++v) {
    const std::string number = std::to_string(v + 1);
    const std::vector<std::uint8_t> padded = Padded(volumes[v].text);
    WriteFile(output_dir / ("volume" + number + ".bin"), padded);
    WriteFile(output_dir / ("index" + number + ".bin"), volumes[v].index);
    WriteArray(source, "kVolume" + number, padded);
    WriteArray(source, "kIndex" + number, volumes[v].index);
  }
  WriteFile(output_dir / "dictionary.bin", dictionary_block);
  WriteArray(source, "kDictionary", dictionary_block);
  source << "}  // namespace\n\nconst CorpusData& ShippedCorpus() {\n"
            "  static constexpr CorpusData kData{\n      {kVolume1, kVolume2, kVolume3, kVolume4, "
            "kVolume5, kVolume6, kVolume7},\n      {kIndex1, kIndex2, kIndex3, kIndex4, kIndex5, "
            "kIndex6, kIndex7},\n      kDictionary};\n  return kData;\n}\n\n}  // namespace "
            "quillory\n";
  {
    std::ofstream out(output_cpp, std::ios::trunc);
    out << source.str();
    if (!out) Fail("cannot write " + output_cpp.string());
  }

  // The size report, for the build log.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::size_t plain_total = 0;
  std::size_t encoded_total = 0;
  for (int v = 0; v < kVolumeCount; ++v) {
    plain_total += volumes[v].plain;
    encoded_total += volumes[v].text.size();
    std::printf(
        "corpus builder: Volume %d: %4d entries, plain %6zu bytes, encoded %6zu bytes "
        "(%.1f%%)\n",
        v + 1, kEntryCounts[v], volumes[v].plain, volumes[v].text.size(),
        100.0 * static_cast<double>(volumes[v].text.size()) /
            static_cast<double>(volumes[v].plain));
  }
  std::printf("corpus builder: all Volumes: plain %zu bytes, encoded %zu bytes (%.1f%%)\n",
              plain_total, encoded_total,
              100.0 * static_cast<double>(encoded_total) / static_cast<double>(plain_total));
  for (int s = 1; s <= kSectionCount; ++s) {
    std::printf(
        "corpus builder: section %2d starts at %4d: %3d entries chosen from %5d "
        "candidates (\"%s\")\n",
        s, section_table[s], kSectionSizes[s - 1], selection.pool_sizes[s],
        std::string(quillory::kSectionTitleTexts[s - 1]).c_str());
  }
  std::printf("corpus builder: every entry checked with LoadEntry; %.2f s\n", seconds);
  return 0;
}

// Splitting a text into its blocks and saying what each is.
#include <algorithm>

#include "tools/typeset/lines.h"
#include "tools/typeset/typeset.h"

namespace quillory::typeset {

namespace {

// Prose is set full to the measure; a line shorter than this inside a paragraph, other than
// its last, was broken by hand.
constexpr int kShortLine = 45;
// A line of prose set to the measure reaches at least this far.
constexpr int kFullLine = 60;

bool IsEmpty(const std::string& line) {
  return line.empty();
}

// True when the "--" that opens line `i` starts an attribution, not a dash inside the prose:
// deeper than the line before it, or after a closed sentence with a name in capitals and no
// attribution further down.
bool OpensAttribution(const Lines& text, std::size_t i) {
  if (i == 0 || !OpensWithDash(text[i])) return false;
  const std::string& line = text[i];
  const std::string& previous = text[i - 1];
  const int indent = IndentOf(line);
  if (indent > 0 && (previous.empty() || indent > IndentOf(previous))) return true;
  std::string_view name = TextOf(line).substr(2);
  name.remove_prefix(std::min(name.size(), name.find_first_not_of(' ')));
  if (name.empty() || !(IsUpper(name[0]) || (name[0] >= '0' && name[0] <= '9'))) return false;
  if (!previous.empty() && !EndsSentence(previous)) return false;
  for (std::size_t k = i + 1; k < text.size(); ++k) {
    if (OpensWithDash(text[k]) && IndentOf(text[k]) > indent) return false;
  }
  return true;
}

// The last line of a bracketed note that opens at line `i`, if the lines from `i` hold
// only that note.
std::optional<std::size_t> AsideEnd(const Lines& text, std::size_t i) {
  if (TextOf(text[i]).substr(0, 1) != "[") return std::nullopt;
  for (std::size_t k = i; k < text.size() && k < i + 4 && !text[k].empty(); ++k) {
    const std::string_view t = TextOf(text[k]);
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) continue;
    const std::string_view after = t.substr(close + 1);
    if (after.empty() || after == ".") return k;
    return std::nullopt;
  }
  return std::nullopt;
}

// True when the text indents the first line of each paragraph and sets the others at the
// margin: a line at the margin goes on with the sentence of a long indented line above it.
bool FirstLinesIndented(const Lines& text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    const std::string& previous = text[i - 1];
    const std::string& line = text[i];
    if (previous.empty() || line.empty() || OpensWithDash(previous) || OpensWithDash(line)) {
      continue;
    }
    if (IndentOf(line) == 0 && IndentOf(previous) > 0 && Width(previous) >= kShortLine &&
        !IsHeadingLine(previous) && (IsLower(line[0]) || !EndsSentence(previous))) {
      return true;
    }
  }
  return false;
}

// A line much shorter than the next one of its indent, whose first word would fit on it.
bool Ragged(const std::string& a, const std::string& b) {
  if (IndentOf(a) != IndentOf(b)) return false;
  const std::vector<std::string> next = WordsOf(b);
  return Width(b) - Width(a) > kRaggedColumns && Width(a) + 1 + Width(next[0]) <= kMeasure;
}

// Verse: four lines or more, all short and of about one length. A ballad's lines of four
// stresses and of three run from about 24 to 40 columns, so "about one length" allows 20.
bool IsVerse(const Lines& lines) {
  if (lines.size() < 4) return false;
  const auto [shortest, longest] = std::minmax_element(
      lines.begin(), lines.end(),
      [](const std::string& a, const std::string& b) { return Width(a) < Width(b); });
  return Width(*longest) <= kShortLine && Width(*longest) - Width(*shortest) <= 20;
}

// What a paragraph of plain lines (no label opens it) is.
Kind ClassifyPlain(const Lines& lines, Mode mode) {
  if (std::any_of(lines.begin(), lines.end(),
                  [](const std::string& l) { return LooksLikeLayout(l); })) {
    return Kind::kTable;
  }
  if (mode == Mode::kOwn) return IsVerse(lines) ? Kind::kVerse : Kind::kProse;
  if (lines.size() == 1) return Kind::kProse;
  bool full = true;
  bool too_wide = false;
  bool long_line = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size() && Width(lines[i]) < kShortLine) full = false;
    too_wide = too_wide || Width(lines[i]) > kMeasure;
    long_line = long_line || Width(lines[i]) >= kFullLine;
  }
  if (too_wide || full) return Kind::kProse;
  // A first line indented deeper than the lines that go on with it is a paragraph's.
  if (IndentOf(lines[0]) > IndentOf(lines.back())) return Kind::kProse;
  // Short lines among full ones, a sentence running on from a short line into a longer
  // one: prose broken one line at a time.
  for (std::size_t i = 0; i + 1 < lines.size() && long_line; ++i) {
    const std::string_view next = TextOf(lines[i + 1]);
    if (Ragged(lines[i], lines[i + 1]) && (!EndsSentence(lines[i]) || IsLower(next[0]))) {
      return Kind::kProse;
    }
  }
  return IsVerse(lines) ? Kind::kVerse : Kind::kKept;
}

// A paragraph being gathered.
struct Gathered {
  Lines lines;
  bool labelled = false;
  int body_indent = -1;  // the indent of the body under a heading it belongs to, if any
};

// True when `line` goes on with the paragraph `p`.
bool Joins(const Gathered& p, const std::string& line, bool first_lines_indented, Mode mode) {
  if (LabelEnd(line) > 0) return false;
  const int indent = IndentOf(line);
  const int first = IndentOf(p.lines[0]);
  const std::string& last = p.lines.back();
  if (p.labelled) {
    return indent > first || (indent == first && !EndsSentence(last) && IsLower(TextOf(line)[0]));
  }
  // A sentence that ends with room left for the next word ends its paragraph, as its author
  // broke it (in a text of the book's own, only inside a body under a heading, whose
  // paragraphs have no first-line indent to show where they start).
  if ((mode == Mode::kDrawn || p.body_indent >= 0) && EndsSentence(last) &&
      Width(last) + 1 + Width(WordsOf(line)[0]) <= kMeasure && indent == IndentOf(last) &&
      (p.lines.size() >= 2 || indent == first)) {
    return false;
  }
  const bool goes_on = first_lines_indented || !EndsSentence(last) || IsLower(TextOf(line)[0]);
  if (indent == IndentOf(last) && (p.lines.size() >= 2 || indent == first)) return true;
  // A first line indented deeper than the lines that go on with it, maybe itself broken
  // in two at its own indent.
  const bool all_at_first = std::all_of(p.lines.begin(), p.lines.end(),
                                        [first](const auto& l) { return IndentOf(l) == first; });
  return indent < first && all_at_first && goes_on;
}

}  // namespace

std::vector<Block> SplitBlocks(const Lines& text, Mode mode) {
  std::vector<Block> blocks;
  const bool first_lines_indented = FirstLinesIndented(text);
  std::optional<Gathered> open;
  int body_indent = -1;
  const auto close = [&]() {
    if (!open) return;
    Block b;
    b.lines = std::move(open->lines);
    if (open->labelled) {
      b.kind = IsListMark(b.lines[0]) ? Kind::kList : Kind::kDialogue;
      b.continuation = Spaces(static_cast<int>(LabelEnd(b.lines[0])));
    } else {
      b.kind = ClassifyPlain(b.lines, mode);
      if (open->body_indent >= 0) {
        b.continuation = Spaces(open->body_indent);
      } else if (b.lines.size() >= 2) {
        b.continuation = Spaces(IndentOf(b.lines.back()));
      } else {
        b.continuation = Spaces(first_lines_indented ? 0 : IndentOf(b.lines[0]));
      }
    }
    blocks.push_back(std::move(b));
    open.reset();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string& line = text[i];
    if (IsEmpty(line)) {
      close();
      blocks.push_back({Kind::kEmpty, {""}, ""});
      continue;
    }
    if (OpensAttribution(text, i)) {
      close();
      body_indent = -1;
      Block b{Kind::kAttribution, {line}, Spaces(kAttributionContinuation)};
      while (i + 1 < text.size() && !text[i + 1].empty() && IndentOf(text[i + 1]) > 0 &&
             !OpensWithDash(text[i + 1]) && TextOf(text[i + 1])[0] != '[') {
        b.lines.push_back(text[++i]);
      }
      blocks.push_back(std::move(b));
      continue;
    }
    if (const std::optional<std::size_t> end = AsideEnd(text, i)) {
      close();
      body_indent = -1;
      Block b{Kind::kAside, {}, Spaces(IndentOf(line) + 1)};
      for (; i <= *end; ++i) b.lines.push_back(text[i]);
      --i;
      blocks.push_back(std::move(b));
      continue;
    }
    // A heading opens the text or a part of it, or stands out to the left of the body
    // before it, over a body of its own ("Aphorism, n.:" ... "afterism, n.:").
    const bool opens = i == 0 || text[i - 1].empty() ||
                       (IndentOf(line) < IndentOf(text[i - 1]) && i + 1 < text.size() &&
                        IndentOf(text[i + 1]) > IndentOf(line));
    // In the book's own texts a line ending in a colon over lines at its own indent
    // introduces them (a verse, a list): a heading stands over an empty line or a body set in.
    const bool heads =
        mode == Mode::kDrawn ||
        (i + 1 < text.size() && (text[i + 1].empty() || IndentOf(text[i + 1]) > IndentOf(line)));
    if (IsHeadingLine(line) && opens && heads && i + 1 < text.size()) {
      close();
      blocks.push_back({Kind::kHeading, {line}, ""});
      body_indent = -1;
      for (std::size_t k = i + 1; k < text.size(); ++k) {
        if (text[k].empty()) continue;
        if (IndentOf(text[k]) > IndentOf(line)) body_indent = IndentOf(text[k]);
        break;
      }
      continue;
    }
    if (open && Joins(*open, line, first_lines_indented, mode)) {
      open->lines.push_back(line);
      continue;
    }
    close();
    open = Gathered{{line}, LabelEnd(line) > 0, -1};
    if (body_indent >= 0 && IndentOf(line) >= body_indent) open->body_indent = body_indent;
  }
  close();
  return blocks;
}

}  // namespace quillory::typeset

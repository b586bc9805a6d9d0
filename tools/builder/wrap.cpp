#include "tools/builder/wrap.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "tools/builder/text_lines.h"

namespace quillory::builder {

namespace {

// Fortune prose is wrapped at 72..78 columns; a line shorter than this inside a block marks
// verse or a layout that refilling would spoil.
constexpr int kMinProseLine = 45;
// Inside a paragraph every line but the last reaches about this far: a sentence that ends
// well before it closes a line of a list, and a first line this wide that leaves its
// sentence open goes on in the deeper indented lines under it (a hanging indent).
constexpr int kMinWrappedLine = 60;

bool StartsWithBlank(std::string_view s) {
  return !s.empty() && (s[0] == ' ' || s[0] == '\t');
}

bool IsUpper(char c) {
  return std::isupper(static_cast<unsigned char>(c));
}

bool IsLower(char c) {
  return std::islower(static_cast<unsigned char>(c));
}

// The text of a quoted line after its "> ".
std::string_view QuotedText(std::string_view line) {
  std::size_t at = TextStart(line);
  while (at < line.size() && line[at] == '>') ++at;
  while (at < line.size() && line[at] == ' ') ++at;
  return line.substr(at);
}

bool LooksLikeLayout(const std::string& line) {
  // Runs of spaces inside a line, other than after punctuation or a label, align columns.
  const std::size_t label_end = LabelEnd(line);
  const std::size_t first = std::max(line.find_first_not_of(" \t"), label_end);
  for (std::size_t i = first + 1; i + 1 < line.size(); ++i) {
    if (line[i] == ' ' && line[i + 1] == ' ' && line[i - 1] != ' ' &&
        std::string_view(".?!:;,\"')").find(line[i - 1]) == std::string_view::npos) {
      // Spaces before a closing "-- Name" set off the attribution, not a column.
      if (TrailingAttribution(std::string_view(line).substr(first)) != std::string_view::npos &&
          line.find("--", i) == line.find_first_not_of(' ', i)) {
        continue;
      }
      return true;
    }
  }
  return false;
}

// Stands for a blank inside a source line that fitted, so that a refill keeps the line
// whole; FillWords turns it back into a blank.
constexpr char kGlue = '\x01';

// One paragraph's text on one line: a word broken at its own hyphen ("well-" / "known")
// joins up again. With `keep_fitting_lines`, the blanks inside a line that fits are glued,
// unless the line is a later one that `continuation` would push too wide.
std::string JoinLines(const std::vector<std::string>& lines, bool quoted, bool keep_fitting_lines,
                      const std::string& continuation) {
  std::string body;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string text(quoted ? QuotedText(line) : std::string_view(line).substr(TextStart(line)));
    if (text.empty()) continue;
    const int width = i == 0 && !quoted ? Columns(line) : Columns(continuation) + Columns(text);
    if (keep_fitting_lines && Columns(line) <= kMaxColumns && width <= kMaxColumns) {
      std::replace(text.begin(), text.end(), ' ', kGlue);
    }
    const bool hyphenated = body.size() >= 2 && body.back() == '-' &&
                            std::isalpha(static_cast<unsigned char>(body[body.size() - 2])) &&
                            std::isalpha(static_cast<unsigned char>(text[0]));
    if (!body.empty() && !hyphenated) body += ' ';
    body += text;
  }
  return body;
}

// The words of `body` and the spacing that follows each (two spaces after a full stop stay
// two).
struct Words {
  std::vector<std::string> words;
  std::vector<std::string> gaps;
  int first_width = 0;  // the prefix of the first line
  int rest_width = 0;   // the prefix of the others

  // The width of words [i, j) on one line that is the first or a later one.
  int Width(std::size_t i, std::size_t j, bool first) const {
    int w = first ? first_width : rest_width;
    for (std::size_t k = i; k < j; ++k) {
      w += static_cast<int>(words[k].size());
      if (k + 1 < j) w += static_cast<int>(gaps[k].size());
    }
    return w;
  }
};

Words SplitWords(const std::string& body) {
  Words w;
  for (std::size_t i = body.find_first_not_of(' '); i < body.size();) {
    const std::size_t end = std::min(body.find(' ', i), body.size());
    std::size_t next = end;
    while (next < body.size() && body[next] == ' ') ++next;
    w.words.push_back(body.substr(i, end - i));
    w.gaps.push_back(body.substr(end, next - end));
    i = next;
  }
  return w;
}

// The fewest lines the words fill, which greedy filling gives; nothing when a word alone
// is too wide.
std::optional<int> FewestLines(const Words& w) {
  const std::size_t n = w.words.size();
  int lines = 0;
  for (std::size_t i = 0; i < n; ++lines) {
    std::size_t j = i + 1;
    if (w.Width(i, j, lines == 0) > kMaxColumns) return std::nullopt;
    while (j < n && w.Width(i, j + 1, lines == 0) <= kMaxColumns) ++j;
    i = j;
  }
  return lines;
}

// Where each of `lines` lines begins (as word numbers) in the most even fill: the least
// sum of squared room left at the right of every line, the last included, so that no word
// or two is left alone on it.
std::vector<std::size_t> EvenBreaks(const Words& w, int lines) {
  const std::size_t n = w.words.size();
  constexpr long kNone = std::numeric_limits<long>::max();
  // cost[l][j]: the least cost of words [0, j) on l lines; from[l][j] where the last began.
  std::vector<std::vector<long>> cost(lines + 1, std::vector<long>(n + 1, kNone));
  std::vector<std::vector<std::size_t>> from(lines + 1, std::vector<std::size_t>(n + 1, 0));
  cost[0][0] = 0;
  for (int l = 1; l <= lines; ++l) {
    for (std::size_t i = 0; i < n; ++i) {
      if (cost[l - 1][i] == kNone) continue;
      for (std::size_t j = i + 1; j <= n; ++j) {
        const int width = w.Width(i, j, l == 1);
        if (width > kMaxColumns) break;
        const long room = kMaxColumns - width;
        const long c = cost[l - 1][i] + room * room;
        // Ties go to the earlier break, so the result does not depend on the loop order.
        if (c < cost[l][j]) {
          cost[l][j] = c;
          from[l][j] = i;
        }
      }
    }
  }
  std::vector<std::size_t> starts(lines);
  std::size_t j = n;
  for (int l = lines; l >= 1; --l) {
    starts[l - 1] = from[l][j];
    j = from[l][j];
  }
  return starts;
}

// Fills `body` with the fewest lines, and among those the most even ones (EvenBreaks).
std::optional<std::vector<std::string>> FillWords(const std::string& body,
                                                  const std::string& first_prefix,
                                                  const std::string& continuation) {
  Words w = SplitWords(body);
  if (w.words.empty()) return std::vector<std::string>{TrimRight(first_prefix)};
  w.first_width = Columns(first_prefix);
  w.rest_width = Columns(continuation);
  const std::optional<int> lines = FewestLines(w);
  if (!lines) return std::nullopt;
  const std::vector<std::size_t> starts = EvenBreaks(w, *lines);
  std::vector<std::string> out;
  for (int l = 0; l < *lines; ++l) {
    const std::size_t end = l + 1 < *lines ? starts[l + 1] : w.words.size();
    std::string line = l == 0 ? first_prefix : continuation;
    for (std::size_t k = starts[l]; k < end; ++k) {
      line += w.words[k];
      if (k + 1 < end) line += w.gaps[k];
    }
    std::replace(line.begin(), line.end(), kGlue, ' ');
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace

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

namespace {

// True when the entry indents the first line of each paragraph ("\tFirst line" then
// "continuation") rather than a whole body under its head line: a wrapped line is followed
// by a shallower one that goes on with its sentence.
bool FirstLinesIndented(const std::vector<std::string>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& previous = lines[i - 1];
    const std::string& line = lines[i];
    if (previous.empty() || line.empty() || IsAttribution(previous) || IsAttribution(line)) {
      continue;
    }
    const std::size_t first = TextStart(line);
    if (Columns(Indentation(line)) < Columns(Indentation(previous)) &&
        Columns(previous) >= kMinProseLine && !IsHeading(line) &&
        (IsLower(line[first]) || !EndsSentence(previous))) {
      return true;
    }
  }
  return false;
}

// True when prose stands at the margin after the first line, which makes an indentation
// beside it a first line's.
bool HasMarginText(const std::vector<std::string>& lines, const std::vector<bool>& attributions) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!lines[i].empty() && !StartsWithBlank(lines[i]) && !attributions[i] &&
        !IsHeading(lines[i])) {
      return true;
    }
  }
  return false;
}

// A paragraph being gathered, and whether it opens right under a heading.
struct Gathered {
  Paragraph paragraph;
  bool under_heading = false;
};

// True when `line` (not empty, not an attribution, no label, quoted as `p` is) goes on
// with the paragraph `p`.
bool JoinsParagraph(const Paragraph& p, const std::string& line, bool first_lines_indented) {
  const int indent = Columns(Indentation(line));
  const std::string& head = p.lines[0];
  const int first = Columns(Indentation(head));
  const std::string& last = p.lines.back();
  if (IsHeading(last)) return false;
  if (p.attribution) return indent > first || (indent == first && line[TextStart(line)] != '[');
  if (p.quoted) return indent == first;
  // One sentence a line, well short of where prose is wrapped: a list.
  if (EndsSentence(last) && Columns(last) < kMinWrappedLine &&
      indent == Columns(Indentation(last))) {
    return false;
  }
  if (p.lines.size() > 1) return indent == Columns(Indentation(p.lines[1]));
  // A hanging indent: a wrapped first line goes on under its label ("Q.  ...").
  if (indent > first) return Columns(head) >= kMinWrappedLine && !EndsSentence(head);
  if (first_lines_indented) return indent < first || indent == 0;
  return true;
}

// The lines gathered into paragraphs by JoinsParagraph; an empty line is a paragraph of
// its own with no lines.
std::vector<Gathered> GatherParagraphs(const std::vector<std::string>& lines,
                                       const std::vector<bool>& attributions,
                                       bool first_lines_indented) {
  std::vector<Gathered> gathered;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) {
      gathered.emplace_back();
      continue;
    }
    const bool quoted = IsQuotedLine(line);
    const bool joins = !gathered.empty() && !gathered.back().paragraph.lines.empty() &&
                       !attributions[i] && LabelEnd(line) == 0 &&
                       quoted == gathered.back().paragraph.quoted &&
                       JoinsParagraph(gathered.back().paragraph, line, first_lines_indented);
    if (!joins) {
      gathered.push_back(
          {Paragraph{{}, attributions[i], quoted, {}}, i > 0 && IsHeading(lines[i - 1])});
    }
    gathered.back().paragraph.lines.push_back(line);
  }
  return gathered;
}

// A run of lines that each hold whole sentences is a list, one item a line.
std::vector<Gathered> SplitLists(std::vector<Gathered> gathered) {
  std::vector<Gathered> split;
  for (Gathered& g : gathered) {
    Paragraph& p = g.paragraph;
    bool list = !p.attribution && p.lines.size() > 1;
    for (std::size_t i = 0; i < p.lines.size() && list; ++i) {
      const std::string& line = p.lines[i];
      const std::string_view text =
          p.quoted ? QuotedText(line) : std::string_view(line).substr(TextStart(line));
      list = !text.empty() && EndsSentence(line) && !line.ends_with("...") && !IsLower(text[0]);
    }
    if (!list) {
      split.push_back(std::move(g));
      continue;
    }
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
      split.push_back(
          {Paragraph{{std::move(p.lines[i])}, false, p.quoted, {}}, i == 0 && g.under_heading});
    }
  }
  return split;
}

// The indentation the paragraph's wrapped lines continue at.
std::string Continuation(const Gathered& g, bool first_lines_indented, bool margin_text) {
  const Paragraph& p = g.paragraph;
  const std::string& head = p.lines[0];
  if (p.quoted) return Indentation(head) + "> ";
  // A body under its heading stays indented as a whole.
  if (g.under_heading && StartsWithBlank(head)) return Indentation(head);
  if (p.lines.size() > 1) return Indentation(p.lines[1]);
  if (p.attribution) return Indentation(head) + "   ";  // under the name, past the "-- "
  if (const std::size_t text = LabelEnd(head); text > 0) {
    // Under the text after the label, as a list or a dialogue is laid out.
    return std::string(static_cast<std::size_t>(Columns(head.substr(0, text))), ' ');
  }
  // A body under its head line ("Absentee, n.:") hangs at its own indentation.
  if (!first_lines_indented && !margin_text) return Indentation(head);
  return "";
}

}  // namespace

// An empty line, an attribution, a labelled line ("Q:", "(7)"), a quoted line after an
// unquoted one, the line after a heading, or a line indented otherwise than the
// paragraph's continuation starts a new paragraph, and a run of lines that each hold whole
// sentences is a list of one-line paragraphs. An attribution goes on over the lines under
// its "--" (but not a "[...]").
std::vector<Paragraph> SplitParagraphs(const std::vector<std::string>& lines) {
  const bool first_lines_indented = FirstLinesIndented(lines);
  const std::vector<bool> attributions = AttributionLines(lines);
  const bool margin_text = HasMarginText(lines, attributions);
  std::vector<Paragraph> paragraphs;
  for (Gathered& g : SplitLists(GatherParagraphs(lines, attributions, first_lines_indented))) {
    if (!g.paragraph.lines.empty()) {
      g.paragraph.continuation = Continuation(g, first_lines_indented, margin_text);
    }
    paragraphs.push_back(std::move(g.paragraph));
  }
  return paragraphs;
}

std::size_t TrailingAttribution(std::string_view text) {
  const std::size_t dash = text.rfind("--");
  if (dash == std::string_view::npos || dash == 0 || text[dash - 1] != ' ') {
    return std::string_view::npos;
  }
  std::size_t before_end = dash;
  while (before_end > 0 && text[before_end - 1] == ' ') --before_end;
  if (before_end == 0) return std::string_view::npos;
  // Set off by a sentence's end or by a run of spaces, not a dash inside a sentence.
  const bool set_off = dash - before_end >= 2 || EndsSentence(text.substr(0, before_end));
  std::size_t name = dash + 2;
  while (name < text.size() && text[name] == ' ') ++name;
  if (!set_off || name >= text.size() || !IsUpper(text[name])) return std::string_view::npos;
  const std::string_view rest = text.substr(name);
  if (rest.size() > 60 || rest.find_first_of("?!") != std::string_view::npos) {
    return std::string_view::npos;
  }
  // A name, a few words long, with its initials; not a sentence that goes on.
  int words = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != ' ' && (i == 0 || rest[i - 1] == ' ')) ++words;
    if (i + 2 < rest.size() && rest[i] == '.' && rest[i + 1] == ' ' && rest[i + 2] == ' ') {
      return std::string_view::npos;
    }
  }
  return words <= 8 ? dash : std::string_view::npos;
}

std::optional<std::vector<std::string>> FillParagraph(const std::vector<std::string>& paragraph,
                                                      const std::string& continuation,
                                                      bool keep_fitting_lines) {
  const std::string body = JoinLines(paragraph, false, keep_fitting_lines, continuation);
  const std::string first_prefix = Indentation(paragraph[0]);
  const std::size_t dash = TrailingAttribution(body);
  if (dash == std::string::npos) return FillWords(body, first_prefix, continuation);
  auto out = FillWords(TrimRight(body.substr(0, dash)), first_prefix, continuation);
  if (!out) return std::nullopt;
  // The attribution on a line of its own, where the cookie files set theirs.
  const std::string name = body.substr(dash);
  for (const std::string indent : {"\t\t", "        ", ""}) {
    if (Columns(indent) + Columns(name) <= kMaxColumns) {
      out->push_back(indent + name);
      return out;
    }
  }
  auto named = FillWords(name, "        ", "           ");
  if (!named) return std::nullopt;
  out->insert(out->end(), named->begin(), named->end());
  return out;
}

bool IsProse(const Paragraph& paragraph) {
  const std::vector<std::string>& lines = paragraph.lines;
  if (lines.empty()) return false;
  for (const std::string& l : lines) {
    if (LooksLikeLayout(l)) return false;
  }
  if (paragraph.attribution) return true;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (Columns(lines[i]) < kMinProseLine) return false;
  }
  return true;
}

bool Rewrap(std::vector<std::string>& lines) {
  const auto too_wide = [](const std::string& l) { return Columns(l) > kMaxColumns; };
  // The author's line breaks stand wherever they fit.
  if (std::none_of(lines.begin(), lines.end(), too_wide)) return true;
  std::vector<std::string> out;
  for (const Paragraph& p : SplitParagraphs(lines)) {
    if (std::none_of(p.lines.begin(), p.lines.end(), too_wide)) {
      if (p.lines.empty()) out.emplace_back();
      out.insert(out.end(), p.lines.begin(), p.lines.end());
      continue;
    }
    if (!IsProse(p)) return false;
    std::optional<std::vector<std::string>> filled;
    if (p.quoted) {
      filled =
          FillWords(JoinLines(p.lines, true, true, p.continuation), p.continuation, p.continuation);
    } else {
      filled = FillParagraph(p.lines, p.continuation, true);
    }
    if (!filled) return false;
    out.insert(out.end(), filled->begin(), filled->end());
  }
  lines = std::move(out);
  return true;
}

Normalised Normalise(const std::vector<std::string>& raw) {
  Normalised out;
  std::vector<std::string>& lines = out.lines;
  for (const std::string& r : raw) lines.push_back(TrimRight(r));
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  auto rejected = [&out](Rejection why) {
    out.rejection = why;
    return out;
  };
  if (lines.empty()) return rejected(Rejection::kEmpty);
  for (const std::string& line : lines) {
    for (unsigned char ch : line) {
      // Only plain ASCII: 127..254 are Dictionary codes, and '}' and '~' have a meaning.
      const bool printable = ch >= 32 && ch <= 126 && ch != '}' && ch != '~';
      if (!printable && ch != '\t') return rejected(Rejection::kCharacters);
    }
  }
  // A TAB after text aligns to the next tab stop, which LoadEntry's eight spaces would not
  // reproduce: spaces up to that stop do.
  for (std::string& line : lines) {
    const std::size_t first = TextStart(line);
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
  out.source_fits = std::all_of(lines.begin(), lines.end(),
                                [](const std::string& l) { return Columns(l) <= kMaxColumns; });
  if (!Rewrap(lines)) return rejected(Rejection::kLayout);
  if (static_cast<int>(lines.size()) > kMaxTextLines) return rejected(Rejection::kLength);
  const bool any_text = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return !IsAttribution(l) && !LettersAndDigits(l).empty();
  });
  if (!any_text) return rejected(Rejection::kNoText);
  return out;
}

}  // namespace quillory::builder

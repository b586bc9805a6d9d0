// Labels, attributions and lists: the parts of a text that take one form across the book.
#include <algorithm>
#include <cctype>

#include "tools/typeset/lines.h"
#include "tools/typeset/typeset.h"

namespace quillory::typeset {

namespace {

// "QOTD:", "Fortune's Real-Life Courtroom Quote #52:", "FORTUNE'S RULES TO LIVE BY: #2",
// "Fun Facts, #14:": a label that numbers a text in a series, or names it quote of the day.
bool IsSeriesLabel(std::string_view line) {
  const std::string_view text = TextOf(line);
  std::string upper;
  for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "QOTD:" || upper == "QOTD") return true;
  // A number closes it: "... #52:", not "the #1 priority".
  const std::size_t hash = text.rfind('#');
  if (Width(line) >= 60 || hash == std::string_view::npos) return false;
  std::size_t i = hash + 1;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  return i > hash + 1 && (i == text.size() || text.substr(i) == ":");
}

// The lines of `blocks` joined back into a text.
Lines Join(const std::vector<Block>& blocks) {
  Lines out;
  for (const Block& b : blocks) out.insert(out.end(), b.lines.begin(), b.lines.end());
  return out;
}

// Drops empty lines at the start and the end, and any two in a row.
Lines TidyEmptyLines(Lines lines) {
  Lines out;
  for (std::string& line : lines) {
    if (line.empty() && (out.empty() || out.back().empty())) continue;
    out.push_back(std::move(line));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string_view TrimRightView(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '"')) s.remove_suffix(1);
  return s;
}

bool HasSentencePunctuation(std::string_view text) {
  return text.find_first_of(".?!") != std::string_view::npos;
}

// The text of a bracketed note without its brackets, on one line.
std::string AsideText(const Block& aside) {
  std::string joined;
  for (const std::string& line : aside.lines) {
    if (!joined.empty()) joined += ' ';
    joined += TextOf(line);
  }
  if (!joined.empty() && joined.back() == '.') joined.pop_back();
  if (joined.size() >= 2) joined = joined.substr(1, joined.size() - 2);
  return joined;
}

// The block before `i` that is not an empty line, or nothing.
const Block* Previous(const std::vector<Block>& blocks, std::size_t i) {
  while (i > 0) {
    --i;
    if (blocks[i].kind != Kind::kEmpty) return &blocks[i];
  }
  return nullptr;
}

bool OnlyNotesAfter(const std::vector<Block>& blocks, std::size_t i) {
  return std::all_of(
      blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, blocks.end(), [](const Block& b) {
        return b.kind == Kind::kEmpty || b.kind == Kind::kAside || b.kind == Kind::kAttribution;
      });
}

bool HasAttribution(const std::vector<Block>& blocks) {
  return std::any_of(blocks.begin(), blocks.end(),
                     [](const Block& b) { return b.kind == Kind::kAttribution; });
}

// What a bracketed note at blocks[i] is.
enum class Note { kTranslation, kSource, kAside };

Note NoteKind(const std::vector<Block>& blocks, std::size_t i) {
  const Block& note = blocks[i];
  const Block* before = Previous(blocks, i);
  // Under a text in another language, it says what the text means.
  if (before != nullptr && before->kind != Kind::kAttribution && before->kind != Kind::kAside &&
      !LooksEnglish(before->lines)) {
    return Note::kTranslation;
  }
  const bool last = OnlyNotesAfter(blocks, i) &&
                    std::none_of(blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, blocks.end(),
                                 [](const Block& b) { return b.kind != Kind::kEmpty; });
  const std::string source = AsideText(note);
  if (last && !HasAttribution(blocks) && !HasSentencePunctuation(source) &&
      source.find(';') == std::string::npos && WordsOf(source).size() <= 8) {
    return Note::kSource;
  }
  if (!OnlyNotesAfter(blocks, i) || before == nullptr) return Note::kTranslation;
  // A note set off from the text it follows, or after its attribution, is the compiler's.
  const bool set_off = before->kind == Kind::kAttribution || before->kind == Kind::kAside ||
                       IndentOf(note.lines[0]) > IndentOf(before->lines[0]);
  return set_off ? Note::kAside : Note::kTranslation;
}

// The attribution "-- name" in the book's one form, filled under the name when too wide.
Lines AttributionLines(std::string_view name, const Lines& more) {
  Lines out = {Spaces(kAttributionIndent) + "-- " + std::string(name)};
  for (const std::string& line : more) {
    out.push_back(Spaces(kAttributionContinuation) + std::string(TextOf(line)));
  }
  const bool fits = std::all_of(out.begin(), out.end(),
                                [](const std::string& l) { return Width(l) <= kMeasure; });
  if (fits) return out;
  if (std::optional<Lines> filled = Fill(out, Spaces(kAttributionContinuation))) return *filled;
  return out;
}

// Where a "-- Name" that closes a line of prose starts ("... free.  -- Linus Torvalds"), or
// npos.
std::size_t TrailingAttribution(std::string_view text) {
  const std::size_t dash = text.rfind(" -- ");
  if (dash == std::string_view::npos) return std::string_view::npos;
  std::size_t before_end = dash;
  while (before_end > 0 && text[before_end - 1] == ' ') --before_end;
  if (before_end == 0) return std::string_view::npos;
  // Set off by a sentence's end or by a run of spaces, not a dash inside a sentence.
  const bool set_off = dash - before_end >= 1 || EndsSentence(text.substr(0, before_end));
  const std::string_view name = text.substr(dash + 4);
  if (!set_off || name.empty() || !IsUpper(name[0]) || name.size() > 60 ||
      name.find_first_of("?!") != std::string_view::npos || name.find(".  ") != name.npos) {
    return std::string_view::npos;
  }
  return WordsOf(name).size() <= 8 ? before_end : std::string_view::npos;
}

// Where a " -Name" or " - Name" that closes a sentence starts ("... grave. -Samuel"), or
// npos; one space sets it off, as a column of names is set off by more.
std::size_t TrailingHyphenName(std::string_view text) {
  for (std::size_t at = text.rfind(" -"); at != std::string_view::npos && at > 0;
       at = text.rfind(" -", at - 1)) {
    std::size_t name = at + 2;
    if (name < text.size() && text[name] == ' ') ++name;
    if (name >= text.size() || !IsUpper(text[name]) || text[at - 1] == ' ') continue;
    std::string_view before = TrimRightView(text.substr(0, at));
    if (!EndsSentence(before)) continue;
    const std::string_view rest = text.substr(name);
    if (rest.find_first_of("?!") != std::string_view::npos || WordsOf(rest).size() > 8) continue;
    return at;
  }
  return std::string_view::npos;
}

}  // namespace

Lines DropLabels(const Lines& text) {
  Lines lines = text;
  if (lines.size() >= 2 && IsSeriesLabel(lines[0])) {
    lines.erase(lines.begin());
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    // The text under the label moves to the margin, without quotation marks that only
    // wrap it whole.
    const std::vector<Block> blocks = SplitBlocks(lines, Mode::kDrawn);
    std::size_t body = 0;
    for (const Block& b : blocks) {
      if (b.kind == Kind::kAttribution || b.kind == Kind::kAside) break;
      body += b.lines.size();
    }
    int indent = kMeasure;
    for (std::size_t i = 0; i < body; ++i) {
      if (!lines[i].empty()) indent = std::min(indent, IndentOf(lines[i]));
    }
    for (std::size_t i = 0; i < body; ++i) {
      if (!lines[i].empty()) lines[i].erase(0, static_cast<std::size_t>(indent));
    }
    std::size_t quotes = 0;
    for (std::size_t i = 0; i < body; ++i)
      quotes += std::count(lines[i].begin(), lines[i].end(), '"');
    while (body > 0 && lines[body - 1].empty()) --body;
    if (body > 0 && quotes == 2 && TextOf(lines[0]).substr(0, 1) == "\"" &&
        lines[body - 1].back() == '"') {
      const std::size_t open = static_cast<std::size_t>(IndentOf(lines[0]));
      lines[0].erase(open, 1);
      lines[body - 1].pop_back();
    }
  }
  std::vector<Block> blocks = SplitBlocks(lines, Mode::kDrawn);
  std::vector<Block> kept;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].kind == Kind::kAside && NoteKind(blocks, i) == Note::kAside) continue;
    kept.push_back(blocks[i]);
  }
  return TidyEmptyLines(Join(kept));
}

Lines NormaliseAttributions(const Lines& text) {
  std::vector<Block> blocks = SplitBlocks(text, Mode::kDrawn);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    Block& b = blocks[i];
    if (b.kind == Kind::kAttribution) {
      std::string_view name = TextOf(b.lines[0]).substr(2);
      name.remove_prefix(std::min(name.size(), name.find_first_not_of(' ')));
      b.lines = AttributionLines(name, Lines(b.lines.begin() + 1, b.lines.end()));
    } else if (b.kind == Kind::kAside && NoteKind(blocks, i) == Note::kSource) {
      b.lines = AttributionLines(AsideText(b), {});
    }
  }
  // The last line of the text: "-Name", "(By Name)", or prose closed by "-- Name".
  std::size_t last = blocks.size();
  while (last > 0 && blocks[last - 1].kind == Kind::kEmpty) --last;
  if (last > 0 && !HasAttribution(blocks)) {
    Block& b = blocks[last - 1];
    std::string& line = b.lines.back();
    const std::string_view t = TextOf(line);
    const bool own_line = b.kind != Kind::kAttribution && (b.lines.size() > 1 || last > 1);
    std::optional<std::string_view> name;
    if (own_line && t.size() > 2 && t[0] == '-' && IsUpper(t[1]) && IndentOf(line) <= 4) {
      name = t.substr(1);
    } else if (own_line && t.size() > 5 && t.substr(0, 4) == "(By " && t.back() == ')') {
      name = t.substr(4, t.size() - 5);
    }
    if (name) {
      const Lines named = AttributionLines(*name, {});
      b.lines.pop_back();
      b.lines.insert(b.lines.end(), named.begin(), named.end());
    } else if (b.kind != Kind::kTable && b.kind != Kind::kVerse && b.kind != Kind::kAside) {
      const std::size_t at = TrailingAttribution(line);
      if (at != std::string::npos) {
        const std::string name(line.substr(line.find("-- ", at) + 3));
        line = TrimRight(line.substr(0, at));
        const Lines named = AttributionLines(name, {});
        b.lines.insert(b.lines.end(), named.begin(), named.end());
      } else {
        // "... grave. -Samuel" with "Goldwyn" on the line under it, or the name whole.
        for (std::size_t k = b.lines.size(); k-- > 0 && k + 2 >= b.lines.size();) {
          const std::size_t dash = TrailingHyphenName(b.lines[k]);
          if (dash == std::string::npos) continue;
          std::string name(b.lines[k].substr(b.lines[k].find('-', dash) + 1));
          if (k + 1 < b.lines.size()) name += " " + std::string(TextOf(b.lines[k + 1]));
          name = name.substr(name.find_first_not_of(' '));
          b.lines[k] = TrimRight(b.lines[k].substr(0, dash));
          b.lines.resize(k + 1);
          const Lines named = AttributionLines(name, {});
          b.lines.insert(b.lines.end(), named.begin(), named.end());
          break;
        }
      }
    }
  }
  // A text set two spaces in from the margin under its "-Name" comes to the margin.
  const Lines joined = Join(blocks);
  int indent = kMeasure;
  for (const std::string& line : joined) {
    if (!line.empty() && !OpensWithDash(line)) indent = std::min(indent, IndentOf(line));
  }
  if (joined != text && indent > 0 && indent <= 2) {
    Lines out;
    for (const std::string& line : joined) {
      out.push_back(line.empty() || OpensWithDash(line) ? line : line.substr(indent));
    }
    return out;
  }
  return Join(blocks);
}

namespace {

// A list's item as the book sets it: without the comma or semicolon that joined it to the
// next, and (the last) without the "and" that led into it or the full stop that closed it.
std::string ItemText(std::string item, bool last, bool joined_by_commas) {
  while (!item.empty() && (item.back() == ',' || item.back() == ';' || item.back() == ' ')) {
    item.pop_back();
  }
  if (last && joined_by_commas) {
    if (!item.empty() && item.back() == '.') item.pop_back();
    if (item.starts_with("and ")) item.erase(0, 4);
  }
  return item;
}

// The items of a list written one a line under an intro line ending in a colon: indented
// (every line at one indent), or bare (three or more, none but the last closing a
// sentence). Each item's lines are joined.
std::optional<std::vector<std::string>> ListItems(const Lines& lines, std::size_t from,
                                                  std::size_t to) {
  if (to - from < 2) return std::nullopt;
  const int indent = IndentOf(lines[from]);
  for (std::size_t i = from; i < to; ++i) {
    if (IndentOf(lines[i]) != indent || LabelEnd(lines[i]) > 0) return std::nullopt;
    if (indent == 0 && i + 1 < to && EndsSentence(lines[i])) return std::nullopt;
  }
  if (indent == 0 && to - from < 3) return std::nullopt;
  std::vector<std::string> items;
  bool open = false;  // the last item goes on in the next line
  for (std::size_t i = from; i < to; ++i) {
    const std::string text(TextOf(lines[i]));
    if (open) {
      items.back() += " " + text;
    } else {
      items.push_back(text);
    }
    const char end = text.back();
    open = indent > 0 && std::string_view(",;.?!").find(end) == std::string_view::npos;
  }
  return items;
}

}  // namespace

Lines NormaliseLists(const Lines& text) {
  Lines out;
  for (std::size_t i = 0; i < text.size();) {
    const std::string& line = text[i];
    out.push_back(line);
    ++i;
    if (line.empty() || line.back() != ':' || LabelEnd(line) > 0) continue;
    std::size_t end = i;
    while (end < text.size() && !text[end].empty()) ++end;
    std::vector<std::string> items;
    if (end > i && IsListMark(text[i]) && TextOf(text[i]).starts_with("- ")) {
      // Already marked: each "- " line opens an item, the others go on with it.
      for (std::size_t k = i; k < end; ++k) {
        const std::string_view t = TextOf(text[k]);
        if (t.starts_with("- ")) {
          items.emplace_back(t.substr(2));
        } else if (!items.empty()) {
          items.back() += " " + std::string(t);
        }
      }
    } else if (std::optional<std::vector<std::string>> found = ListItems(text, i, end)) {
      items = std::move(*found);
    } else {
      continue;
    }
    const bool commas = std::all_of(items.begin(), items.end() - 1, [](const std::string& s) {
      return s.ends_with(",") || s.ends_with(";");
    });
    for (std::size_t k = 0; k < items.size(); ++k) {
      Lines item = {"- " + ItemText(items[k], k + 1 == items.size(), commas)};
      if (Width(item[0]) > kMeasure) {
        if (std::optional<Lines> filled = Fill(item, "  ", Spacing::kOne)) item = *filled;
      }
      out.insert(out.end(), item.begin(), item.end());
    }
    i = end;
  }
  return out;
}

}  // namespace quillory::typeset

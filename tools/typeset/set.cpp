// Setting one text, and the cookie files that hold the texts.
#include <algorithm>

#include "tools/typeset/lines.h"
#include "tools/typeset/typeset.h"

namespace quillory::typeset {

namespace {

// The least indent of the text's lines, attributions aside.
int MinimumIndent(const Lines& text) {
  // Starting at kMeasure means a text with only empty lines and attributions reports 68.
  // Attributions are left out because they have a fixed indent of their own, which says nothing
  // about where the prose stands.
  int indent = kMeasure;
  for (const std::string& line : text) {
    if (!line.empty() && !OpensWithDash(line)) indent = std::min(indent, IndentOf(line));
  }
  return indent;
}

// True when a line of the paragraph is not a line of the source, as the text's other
// changes may have moved it.
bool BrokenAgain(const Lines& paragraph, const Lines& source) {
  // Only the text after the indent is compared, so a paragraph that was merely shifted still
  // counts as the source's own. One line without a match is enough.
  return std::any_of(paragraph.begin(), paragraph.end(), [&source](const std::string& line) {
    return std::none_of(source.begin(), source.end(),
                        [&line](const std::string& s) { return TextOf(s) == TextOf(line); });
  });
}

}  // namespace

// The steps run in a fixed order: labels, attributions, lists, then blocks. Each compares its
// result with its input to fill `changes`, and the blocks are split last so that they are judged
// on the text as it will stand.
Lines SetText(const Lines& text, Mode mode, Changes* changes, const Lines* source) {
  Changes local;
  Changes& changed = changes != nullptr ? *changes : local;
  // Clears whatever the caller's record held, so it describes this call alone.
  changed = {};
  Lines lines = DropLabels(text);
  changed.label = lines != text;
  // A text that moved towards the margin (the label over it gone, or the "-Name" under it)
  // was broken for its old indent.
  bool moved = changed.label && !lines.empty() && lines.front() != text.front();
  Lines attributed = NormaliseAttributions(lines);
  changed.attribution = attributed != lines;
  moved = moved || MinimumIndent(attributed) < MinimumIndent(lines);
  lines = std::move(attributed);
  if (mode == Mode::kOwn) {
    Lines listed = NormaliseLists(lines);
    changed.list = listed != lines;
    lines = std::move(listed);
  }
  const bool rebroken =
      source != nullptr && std::any_of(source->begin(), source->end(), [](const std::string& l) {
        // Spaces at the end do not count as width, and a line of exactly 68 columns still fits.
        return Width(TrimRight(l)) > kMeasure;
      });
  Lines out;
  for (Block& b : SplitBlocks(lines, mode)) {
    const bool broken_again = rebroken && BrokenAgain(b.lines, *source);
    // Lines their author broke are normally left alone; they are treated as prose only when the
    // text moved or its breaks are not the source's.
    const bool prose = b.kind == Kind::kProse || ((moved || broken_again) && b.kind == Kind::kKept);
    if (prose && (mode == Mode::kOwn || moved || broken_again ||
                  FindFault(b, SpacingOf(mode)) != Fault::kNone)) {
      // Fill gives nothing when a single word is too wide, and the block then keeps its lines.
      // `refilled` is set only for a real difference, so a paragraph already well filled is not
      // reported.
      if (std::optional<Lines> filled = Fill(b.lines, b.continuation, SpacingOf(mode))) {
        if (*filled != b.lines) changed.refilled = true;
        b.lines = std::move(*filled);
      }
    }
    out.insert(out.end(), b.lines.begin(), b.lines.end());
  }
  return out;
}

Lines ExpandTabs(const Lines& lines) {
  Lines out;
  for (const std::string& line : lines) {
    std::string expanded;
    for (char c : line) {
      if (c == '\t') {
        // Adds at least one space, so a TAB already at a stop moves on a full 8 columns: "ab" and
        // a TAB reach column 8, and a second TAB reaches 16.
        do {
          expanded += ' ';
        } while (expanded.size() % 8 != 0);
      } else {
        expanded += c;
      }
    }
    out.push_back(TrimRight(expanded));
  }
  return out;
}

std::vector<Lines> ReadCookies(std::string_view content) {
  std::vector<Lines> texts;
  if (content.empty()) return texts;
  // The first text is opened before any line is read, and each "%" opens the next, so content
  // ending in a "%" line yields a last text without lines. Only empty content yields no texts.
  texts.emplace_back();
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = content.substr(at, end - at);
    if (line == "%") {
      texts.emplace_back();
    } else {
      texts.back().emplace_back(line);
    }
    at = end + 1;
  }
  return texts;
}

// Puts "%" between texts, not after the last, which mirrors ReadCookies. Every line gets a
// newline, even a last one that lacked it when read.
std::string WriteCookies(const std::vector<Lines>& texts) {
  std::string out;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    if (t > 0) out += "%\n";
    for (const std::string& line : texts[t]) out += line + "\n";
  }
  return out;
}

Mode ModeForFile(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // Only the name after the last slash counts, so a folder with "-own-" in its name does not turn
  // the files in it into kOwn.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.find("-own-") != std::string_view::npos || name.starts_with("own-") ? Mode::kOwn
                                                                                  : Mode::kDrawn;
}

}  // namespace quillory::typeset

// Normalising and wrapping: one cookie text brought within the page's limits, its
// paragraphs found by their indentation and refilled with balanced line breaks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::builder {

// A run of lines that belong together: a prose paragraph, an attribution with the lines
// that continue it, a quoted mail paragraph, or (with no lines) an empty line.
struct Paragraph {
  std::vector<std::string> lines;
  bool attribution = false;
  bool quoted = false;
  std::string continuation;  // the indentation of its lines after the first
};

// Which lines open an attribution ("-- Name"). An entry never opens with one, and a "--"
// at the margin that goes on with an open sentence, or marks the items of a list, is a dash.
std::vector<bool> AttributionLines(const std::vector<std::string>& lines);

// Splits an entry into paragraphs by indentation, empty lines, labels, headings, quoted
// lines and attributions; each paragraph gets the indentation its wrapped lines continue at.
std::vector<Paragraph> SplitParagraphs(const std::vector<std::string>& lines);

// Where a "-- Name" that closes a run of prose starts ("... free.  -- Linus Torvalds"), or
// npos when the text ends otherwise.
std::size_t TrailingAttribution(std::string_view text);

// The words of `paragraph` filled to kMaxColumns with balanced breaks: the fewest lines a
// fill can take, and among those the one whose lines are most even. The first line keeps
// its indentation, the others start with `continuation`; a closing "-- Name" gets a line of
// its own. With `keep_fitting_lines` no line of `paragraph` that fits (where it stands:
// a later line after `continuation`) is split. Nothing when a word alone is too wide.
std::optional<std::vector<std::string>> FillParagraph(const std::vector<std::string>& paragraph,
                                                      const std::string& continuation,
                                                      bool keep_fitting_lines);

// True when the paragraph is prose that may be refilled: no verse, table or drawing.
bool IsProse(const Paragraph& paragraph);

// Refills every prose paragraph that has a line wider than kMaxColumns, never splitting one
// of its lines that fits where it stands (after the paragraph's continuation); the other
// paragraphs keep their lines. False when a paragraph
// that is too wide is not prose or cannot be refilled so.
bool Rewrap(std::vector<std::string>& lines);

// Why a cookie text is left out, if it is.
enum class Rejection { kNone, kEmpty, kCharacters, kLayout, kLength, kNoText };

// One cookie text as the collection stores it, or why it cannot be stored.
struct Normalised {
  Rejection rejection = Rejection::kNone;
  std::vector<std::string> lines;
  bool source_fits = false;  // every cleaned source line fitted: the lines are the source's
};

// Cleans one cookie text (trailing blanks, empty lines around it, TABs after text turned
// into the spaces that reach the next tab stop) and brings it within the limits: at most
// kMaxTextLines lines of kMaxColumns, plain ASCII other than '}' and '~'.
Normalised Normalise(const std::vector<std::string>& raw);

}  // namespace quillory::builder

// Setting the book's texts as a typesetter would: prose paragraphs filled with optimal
// breaks, verse, lists, dialogue and tables left as their authors broke them, series labels
// dropped and attributions in one form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::typeset {

using Lines = std::vector<std::string>;

// The measure: no line of a text is wider.
inline constexpr int kMeasure = 68;
// The page's limit on a text's lines.
inline constexpr int kMaxLines = 15;
// Where every "-- Name" line stands, and where the lines that continue it stand.
inline constexpr int kAttributionIndent = 16;
inline constexpr int kAttributionContinuation = kAttributionIndent + 3;
// A line this much shorter than the next one of its paragraph, when the next one's first
// word would have fitted on it, shows a paragraph broken by hand or re-broken line by line.
inline constexpr int kRaggedColumns = 12;
// A last line of at most two words and this many characters is a widow.
inline constexpr int kWidowCharacters = 12;

// How much of a file the setter may change: a file of texts drawn from elsewhere keeps
// its authors' breaks where they do no harm; a file of the book's own texts is set whole,
// every prose paragraph filled and its lists in one style.
enum class Mode { kDrawn, kOwn };

// What a run of lines is, as the setter sees it.
enum class Kind {
  kEmpty,        // an empty line between paragraphs
  kProse,        // a paragraph that may be filled
  kKept,         // short lines that all fit, broken by their author: left as they are
  kVerse,        // verse
  kList,         // a list: items marked "- ", "* ", "(1)", "1." or set one a line
  kDialogue,     // "Q:" / "A:" or "Name:" speakers
  kTable,        // columns aligned by runs of spaces, or a drawing
  kHeading,      // a short line ending in a colon that heads what follows
  kAttribution,  // "-- Name" and the lines that continue it
  kAside,        // a bracketed note ("[In wine there is truth.]")
};

// A run of lines of one text and what it is.
struct Block {
  Kind kind = Kind::kEmpty;
  Lines lines;
  // Where its later lines stand when filled: a first-line indent continues at the margin,
  // a hanging label under the label's text, a body under a heading at the body's indent.
  std::string continuation;
};

// The text's lines as blocks, in order; joining their lines gives the text back.
std::vector<Block> SplitBlocks(const Lines& text, Mode mode);

// The spaces after a sentence that a paragraph takes where it joins two of its lines, when
// its own lines show neither more often: one (the book's own texts) or two (as most texts
// drawn from the fortune files have them).
enum class Spacing { kOne, kTwo };
inline Spacing SpacingOf(Mode mode) {
  return mode == Mode::kOwn ? Spacing::kOne : Spacing::kTwo;
}

// The paragraph's words filled within kMeasure: of all the ways to break it, the one with
// the least sum of squared room left on every line but the last, a last line of one word
// (or two short ones) and a line much shorter than the next whose first word would fit
// counting against a fill far more than any room. The first line keeps its indentation,
// the later ones start with `continuation`. Where two lines join, a sentence's end takes
// the spaces the paragraph puts after its sentences inside its lines, or `spacing`. Nothing
// when a word alone is too wide.
std::optional<Lines> Fill(const Lines& paragraph, const std::string& continuation,
                          Spacing spacing = Spacing::kTwo);

// Why a prose paragraph must be filled again, if it must.
enum class Fault {
  kNone,
  kTooWide,       // a line wider than kMeasure
  kRagged,        // a line kRaggedColumns shorter than the next, whose first word fits on it
  kWidow,         // ends on a widow after a full line, which a fill avoids
  kContinuation,  // a later line not at the paragraph's continuation
};
Fault FindFault(const Block& prose, Spacing spacing = Spacing::kTwo);

// What setting a text changed.
struct Changes {
  bool refilled = false;
  bool label = false;
  bool attribution = false;
  bool list = false;
  bool Any() const { return refilled || label || attribution || list; }
};

// One text set: labels dropped (DropLabels), attributions in their one form
// (NormaliseAttributions), in a text of the book's own its lists in one style
// (NormaliseLists), and every prose paragraph that must be (in kOwn: every one) filled.
// Given the `source` the text was drawn from (its lines with TABs expanded), a source with
// a line wider than kMeasure was broken again to fit, so every paragraph whose lines are
// not the source's own is filled too. Setting a set text changes nothing.
Lines SetText(const Lines& text, Mode mode, Changes* changes = nullptr,
              const Lines* source = nullptr);

// The lines of a cookie as its source file holds them, TABs expanded to the next stop of 8.
Lines ExpandTabs(const Lines& lines);

// The text without a series label ("QOTD:", "Fortune's Real-Life Courtroom Quote #52:",
// "Fun Facts, #14:"), the quotation marks that wrap only the whole text under such a label,
// or a compiler's bracketed aside; unchanged when it has none.
Lines DropLabels(const Lines& text);

// The text with every attribution as "-- Name" on a line of its own at kAttributionIndent,
// its later lines under the name: an inline "... -- Name" closing the prose, "-Name",
// "(By Name)" and a bracketed source become that form.
Lines NormaliseAttributions(const Lines& text);

// The text with its lists in the book's one style: each item on a line of its own opened
// by "- ", its later lines indented two spaces.
Lines NormaliseLists(const Lines& text);

// The texts of a cookie file (texts separated by lines holding only "%"), and the file's
// content for texts.
std::vector<Lines> ReadCookies(std::string_view content);
std::string WriteCookies(const std::vector<Lines>& texts);

// The mode a book file is set in: kOwn for the files of the book's own texts, whose names
// hold "-own-" (such as "09-own-gems").
Mode ModeForFile(std::string_view path);

}  // namespace quillory::typeset

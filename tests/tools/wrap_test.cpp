/*
 * Tests how a text is fitted to the columns and lines of a page without spoiling verse, lists,
 * dialogue or attributions. The tests go from the parts to the whole: attributions are recognised,
 * lines are split into paragraphs that carry the indentation for their further lines, one
 * paragraph is filled, and a text is rewrapped in place. Normalise comes last and turns raw lines
 * into cleaned ones or a reason for rejection. Widths are counted in columns, so a TAB at the
 * start of a line takes eight.
 */
#include "tools/builder/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/builder/text_lines.h"

namespace quillory::builder {
namespace {

using Lines = std::vector<std::string>;

TEST(TrailingAttribution, FindsANameSetOffAtTheEnd) {
  struct Case {
    const char* text;
    bool found;
  };
  // The names found here follow a full stop or a wide gap. "He said -- Yes." has a capital after
  // the dash but neither of these before it, and "-- Mark Twain" has no text in front at all.
  const Case cases[] = {
      {"Software is like sex, it's better when it's free.     -- Linus Torvalds", true},
      {"for real-time systems. -- Marc D. Donner and David H. Jameson.", true},
      {"The kids will love our slides    -- David Letterman", true},
      // A dash inside a sentence, or one that goes on in lower case.
      {"A strange protein -- it rejects it.", false},
      {"Nothing is real till it is experienced -- even a proverb", false},
      {"He said -- Yes.", false},
      {"-- Mark Twain", false},
      // Too long for a name: a sentence after the dash.
      {"It ended.  -- Then the rain came down.  And it kept on raining for days on end.", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrailingAttribution(c.text) != std::string::npos, c.found) << c.text;
  }
}

// A dash line is judged by its surroundings as well, so the whole text goes in and one flag per
// line comes out.
TEST(AttributionLines, TellsANameFromADash) {
  const Lines lines = {"All is well",             // 0
                       "-- and then marry him.",  // 1: goes on with the sentence
                       "The end.",                // 2
                       "\t\t-- Mark Twain",       // 3: an attribution
                       "-- first item"};          // 4: after a sentence, at the margin
  EXPECT_EQ(AttributionLines(lines), (std::vector<bool>{false, false, false, true, true}));
  // With no sentence above the first dash there is nothing to attribute, and the second item is no
  // better off.
  EXPECT_EQ(AttributionLines({"-- a list", "-- of dashes"}), (std::vector<bool>{false, false}));
}

// The sizes and continuations run in step, one entry for each expected paragraph. An empty line is
// a paragraph too and needs its entry in both.
struct SplitCase {
  const char* name;
  Lines lines;
  std::vector<std::size_t> sizes;  // lines per paragraph, 0 for an empty line
  // What stands before the second and later lines when the paragraph is filled anew.
  std::vector<std::string> continuations;
};

TEST(SplitParagraphs, FindsParagraphsByIndentation) {
  // After "Q:  " this makes 66 columns, which leaves no room for "goes" within 68, so the line
  // below reads as its continuation.
  const std::string wide(62, 'x');
  // Short lines that end a sentence, like the three rules, stay apart, while a nearly full line
  // runs on into the next. A label sets the continuation by its width, four spaces for "Q:  ", and
  // a quoted paragraph repeats its "> ".
  const SplitCase cases[] = {
      {"first lines indented",
       {"\tThe foreman nodded assent, whereupon the little man hurried off to", "the main pole.",
        "\tThat's all?"},
       {2, 1},
       {"", ""}},
      {"body under a heading keeps its indentation",
       {"Obscurism:", "\tThe practice of peppering daily life with obscure references as",
        "a subliminal means of showcasing both one's education."},
       {1, 2},
       {"          ", "\t"}},  // a heading alone would go on after its label
      {"quoted lines stay apart from the reply",
       {"> You know you are there when you are known by your first name, and", "> are recognized.",
        "Bill?"},
       {2, 1},
       {"> ", ""}},
      {"a list of whole sentences",
       {"Rule one.", "Rule two.", "Rule three."},
       {1, 1, 1},
       {"", "", ""}},
      {"attribution with its continuation",
       {"Text.", "\t\t-- Douglas Coupland, \"Generation X: Tales for an",
        "\t\t   Accelerated Culture\""},
       {1, 2},
       {"", "\t\t   "}},
      {"labels open lines of a dialogue",
       {"Q:  " + wide, "    goes on", "A:  Yes."},
       {2, 1},
       {"    ", "    "}},
      {"an empty line", {"One.", "", "Two."}, {1, 0, 1}, {"", "", ""}},
      {"an indented first line beside lines at the margin",
       {"\tFred noticed his roommate had a black eye upon returning from a dance.",
        "\"What happened?\""},
       {1, 1},
       {"", ""}},
  };
  for (const SplitCase& c : cases) {
    const std::vector<Paragraph> paragraphs = SplitParagraphs(c.lines);
    std::vector<std::size_t> sizes;
    std::vector<std::string> continuations;
    for (const Paragraph& p : paragraphs) {
      sizes.push_back(p.lines.size());
      continuations.push_back(p.continuation);
    }
    EXPECT_EQ(sizes, c.sizes) << c.name;
    EXPECT_EQ(continuations, c.continuations) << c.name;
  }
}

TEST(FillParagraph, BreaksEvenlyWithTheFewestLines) {
  struct Case {
    const char* name;
    Lines paragraph;
    std::string continuation;
    Lines expected;
  };
  // The first text has 74 columns and needs two lines. Breaking after "and" gives 38 and 35
  // columns, breaking one word earlier 34 and 39, so the former is the more even.
  const Case cases[] = {
      {"a greedy fill would leave \"2.\" alone",
       {"        A housewife, an accountant and a lawyer were asked to add 2 and 2."},
       "",
       {"        A housewife, an accountant and", "a lawyer were asked to add 2 and 2."}},
      {"two spaces after a full stop stay, a broken word joins up",
       {"It is well-", "known.  So it goes on and on and on and on and on and on and on and on",
        "and on."},
       "",
       {"It is well-known.  So it goes on and on and",
        "on and on and on and on and on and on and on."}},
      {"a closing name gets a line of its own",
       {"Software is like sex, it's better when it's free.     -- Linus Torvalds"},
       "",
       {"Software is like sex, it's better when it's free.", "\t\t-- Linus Torvalds"}},
      {"the continuation indents later lines",
       {"\tA group of people given to chronic traveling at the expense of long-term job "
        "stability."},
       "\t",
       {"\tA group of people given to chronic traveling",
        "\tat the expense of long-term job stability."}},
  };
  for (const Case& c : cases) {
    const auto filled = FillParagraph(c.paragraph, c.continuation, false);
    // This must stop the test, as the result is dereferenced below.
    ASSERT_TRUE(filled) << c.name;
    EXPECT_EQ(*filled, c.expected) << c.name;
    // Measured with Columns because size() would count a TAB as one: the lines of the last case
    // are 52 and 50 columns wide.
    for (const std::string& line : *filled) EXPECT_LE(Columns(line), kMaxColumns) << c.name;
  }
  // A word wider than the page offers no place to break, so filling fails and the word is not cut.
  EXPECT_FALSE(FillParagraph({std::string(70, 'x')}, "", false));
}

TEST(Rewrap, KeepsTheLinesThatFit) {
  struct Case {
    const char* name;
    Lines lines;
    Lines expected;
  };
  // 74 columns, six too many, which forces a refill wherever this line stands.
  const std::string wide =
      "This line of prose runs on well past the sixty-eight columns of a page, so";
  // In the last case the line from "staff members." to "used by" takes 67 columns at the margin
  // but 75 behind the TAB of its paragraph, so it has to be split. The case before has no
  // indentation to add: its fitted line stays whole, and the wide line above it is divided by
  // itself into 36 and 37 columns.
  const Case cases[] = {
      {"verse whose lines fit keeps its breaks",
       {"There was a young lady of Kent,", "And a wild young wood-thing bore", "him!"},
       {"There was a young lady of Kent,", "And a wild young wood-thing bore", "him!"}},
      {"prose that fits is not evened out",
       {"Never raise your hand to your children -- it leaves your midsection", "unprotected."},
       {"Never raise your hand to your children -- it leaves your midsection", "unprotected."}},
      {"a wide paragraph is refilled, the fitted paragraph after it stays",
       {wide, "it is refilled as a whole.", "", "Two short lines", "of verse."},
       {"This line of prose runs on well past the sixty-eight",
        "columns of a page, so it is refilled as a whole.", "", "Two short lines", "of verse."}},
      {"a fitted line inside a refilled paragraph stays whole",
       {wide, "and this line, which fits, is never split in two by the refill,", "it stays."},
       {"This line of prose runs on well past", "the sixty-eight columns of a page, so",
        "and this line, which fits, is never split in two by the refill,", "it stays."}},
      {"a line that fits only at the margin may be split under its heading's indentation",
       {"Veal-Fattening Pen:", "\tSmall, cramped office workstations built of",
        "fabric-covered disassemblable wall partitions and inhabited by junior",
        "staff members.  Named after the small preslaughter cubicles used by"},
       {"Veal-Fattening Pen:", "\tSmall, cramped office workstations built of",
        "\tfabric-covered disassemblable wall partitions",
        "\tand inhabited by junior staff members.  Named",
        "\tafter the small preslaughter cubicles used by"}},
  };
  for (const Case& c : cases) {
    // Rewrap changes the lines it is given, so it works on a copy of the constant case.
    Lines lines = c.lines;
    ASSERT_TRUE(Rewrap(lines)) << c.name;
    EXPECT_EQ(lines, c.expected) << c.name;
  }
}

TEST(Normalise, BringsTextsWithinTheLimitsOrSaysWhyNot) {
  // Lines of nothing but blanks count as empty.
  EXPECT_EQ(Normalise({"", "  ", ""}).rejection, Rejection::kEmpty);
  EXPECT_EQ(Normalise({"caf\xc3\xa9"}).rejection, Rejection::kCharacters);
  // A closing brace is plain ASCII and is refused all the same.
  EXPECT_EQ(Normalise({"a } b"}).rejection, Rejection::kCharacters);
  // An attribution needs a text to belong to.
  EXPECT_EQ(Normalise({"\t\t-- Owen Meredith"}).rejection, Rejection::kNoText);
  // One line more than the 15 a page holds, though each line is narrow.
  EXPECT_EQ(Normalise(Lines(16, "A line.")).rejection, Rejection::kLength);
  // A wide table cannot be refilled.
  EXPECT_EQ(
      Normalise({"Name      Age    Town      Street         Number     Floor     Door     Bell",
                 "Smith     42     Leeds     High Street    12         3         B        No"})
          .rejection,
      Rejection::kLayout);
  // Trailing blanks and empty lines go, a TAB after text reaches the next tab stop.
  const Normalised cleaned = Normalise({"", "ab\tc  ", "\tindented", ""});
  ASSERT_EQ(cleaned.rejection, Rejection::kNone);
  // The word "ab" ends at column 2, so six spaces replace the TAB to reach column 8. A TAB that
  // opens a line is kept.
  EXPECT_EQ(cleaned.lines, (Lines{"ab      c", "\tindented"}));
  // Tidying blanks does not count against the source, whose lines were narrow enough as they came.
  EXPECT_TRUE(cleaned.source_fits);
}

}  // namespace
}  // namespace quillory::builder

/*
 * Checks the typesetter on small hand-made paragraphs and texts, each with its expected lines
 * written out in full. The checks go from the inside outwards: filling one paragraph, naming the
 * fault in one, setting a whole text, then reading and writing a file of texts. Most of the work
 * is in tables of cases that a loop runs, with the case's name in each failure message. Expected
 * lines follow from a measure of 68 columns, so changing the measure means working out many of
 * them again. Setting or filling a result a second time has to change nothing, because the shipped
 * book is held to that same rule.
 */
#include "tools/typeset/typeset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::typeset {
namespace {

// Puts a bar at both ends of each line, so that a wrong indent or a trailing space shows up in a
// failure message.
std::string Show(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += "|" + l + "|\n";
  return out;
}

// One paragraph and what filling makes of it. The first line brings its own indent in its text.
struct FillCase {
  const char* name;
  Lines paragraph;
  // The indent of the lines after the first, as the spaces themselves. It can differ from the
  // first line's indent: eight spaces there and "" here sends the later lines to the margin.
  std::string continuation;
  Lines expected;
};

// Filling weighs the breaks by the sum of the squares of the columns left free on each line but
// the last. In the first case greedy filling costs 404 and the expected breaks 169 + 81 = 250; the
// last line, 52 columns wide, adds nothing for its 16 free ones. Avoiding a widow or a line that
// ends with a sentence comes on top of this, so some expected lines are not what greedy filling
// would give.
TEST(Fill, BreaksAParagraphWhereItsLinesAreMostEven) {
  const FillCase cases[] = {
      // Greedy filling leaves 2 and 20 columns (4 + 400); moving "the report" down leaves
      // 13 and 9 (169 + 81), less than moving "was" alone (36 + 256) or "that" too (289 + 25²).
      {"greedy filling differs",
       {"The committee met on Monday and agreed at once that the report was clear, complete "
        "and, to all present, the work of counter-revolutionaries.  So they wrote another one."},
       "",
       {"The committee met on Monday and agreed at once that the",
        "report was clear, complete and, to all present, the work of",
        "counter-revolutionaries.  So they wrote another one."}},
      // Greedy: "... was Robinson" / "Crusoe.", one word alone.
      {"a widow avoided",
       {"The only person who always got his work", "done by Friday was Robinson Crusoe."},
       "",
       {"The only person who always got his work done by Friday was", "Robinson Crusoe."}},
      // "... have to" / "catch up." is two words in 9 characters: a widow too.
      {"two short words avoided",
       {"        The sooner you fall behind, the", "        more time you have to catch up."},
       "        ",
       {"        The sooner you fall behind, the more time you have", "        to catch up."}},
      // An indented first line keeps its indent; the lines after it go on at the margin.
      {"a first-line indent and its continuation kept",
       {"        Wilde gave her a sidelong glance and",
        "replied, \"I don't mind if you burn, madam.\""},
       "",
       {"        Wilde gave her a sidelong glance and replied, \"I don't mind",
        "if you burn, madam.\""}},
      // A word broken at its hyphen joins up; a sentence's end at a join takes the two
      // spaces the paragraph keeps inside its lines. A line that ends a sentence with room
      // for the next word would read as the paragraph's end, so "so." goes down.
      {"hyphen, sentence spacing and a sentence's end",
       {"It was a well-", "known fact.  Nobody had ever asked why it was so.", "Now they do."},
       "",
       {"It was a well-known fact.  Nobody had ever asked why it was", "so.  Now they do."}},
      {"one line stays one line", {"  Short enough."}, "  ", {"  Short enough."}},
  };
  for (const FillCase& c : cases) {
    const std::optional<Lines> filled = Fill(c.paragraph, c.continuation);
    // Stops here when there is no result, since the next line dereferences it. The remaining cases
    // are then not run.
    ASSERT_TRUE(filled.has_value()) << c.name;
    EXPECT_EQ(*filled, c.expected) << c.name << "\n" << Show(*filled);
    // Filling a filled paragraph changes nothing.
    EXPECT_EQ(Fill(*filled, c.continuation), filled) << c.name;
  }
}

// A word cannot be split, so when one does not fit even on a line of its own there is no filling
// at all, and the caller gets an empty optional instead of an overlong line.
TEST(Fill, GivesUpOnAWordWiderThanTheMeasure) {
  // The word could go down to a line of its own, but its 69 columns are still one more than the 68
  // allowed.
  EXPECT_FALSE(Fill({"a " + std::string(69, 'x')}, "").has_value());
  // The first line's indent counts.
  EXPECT_FALSE(Fill({"        " + std::string(61, 'x')}, "").has_value());
  // 8 + 60 = 68 columns, exactly the measure, which a line may reach. Together with the 8 + 61
  // above, this pins the limit from both sides.
  EXPECT_TRUE(Fill({"        " + std::string(60, 'x')}, "").has_value());
}

// Each paragraph that has a fault is built to show one kind, and the cases with no fault stand
// close to a limit, so a limit that moves shows up here. The continuation is part of the input:
// the same lines can be right with one and wrong with another.
TEST(FindFault, NamesWhatIsWrongWithAParagraph) {
  struct Case {
    const char* name;
    Lines lines;
    std::string continuation;
    Fault fault;
  };
  // This line is 64 columns wide. One more word, "get", would bring it to 68 and still fit, so the
  // case that is too wide adds "get up" and reaches 71.
  const std::string full = "The brain is a wonderful organ; it starts working the moment you";
  // The ragged case fails at its second line: that line has 38 columns and the next 68, a gap of
  // 30, and "like" would have fitted at 38 + 1 + 4 = 43. The step before it, from 30 columns to
  // 38, is only 8. In the last case the second line is indented by eight although the continuation
  // is empty.
  const Case cases[] = {
      {"set",
       {full, "get up in the morning, and does not stop until you get to work."},
       "",
       Fault::kNone},
      {"too wide", {full + " get up", "in the morning."}, "", Fault::kTooWide},
      {"ragged",
       {"Sometimes when I get up in the", "morning, I feel very peculiar.  I feel",
        "like I've just got to bite a cat!  I feel like if I don't bite a cat"},
       "",
       Fault::kRagged},
      // 30 columns then 38: not 12 apart.
      {"short lines of about one length",
       {"Sometimes when I get up in the", "morning, I feel very peculiar."},
       "",
       Fault::kNone},
      {"widow",
       {full, "get up in the morning, and does not stop until you get to", "work."},
       "",
       Fault::kWidow},
      // Two words of 16 characters are not a widow; one after a short line is no fault.
      {"two longer words",
       {"The only person who always got his work done by Friday was", "Robinson Crusoe."},
       "",
       Fault::kNone},
      {"after a short line", {"Nothing is ever", "done."}, "", Fault::kNone},
      {"continuation",
       {"        First line of it,", "        then the next."},
       "",
       Fault::kContinuation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFault({Kind::kProse, c.lines, c.continuation}), c.fault) << c.name;
  }
}

// One whole text, the mode it is set in, and the lines and change flags expected back. The three
// table-driven tests of SetText below share it.
struct SetCase {
  const char* name;
  Mode mode;
  Lines text;
  Lines expected;
  // Flags a case does not name keep their defaults. Each test compares just the flags it is about,
  // so a flag set here has no effect in a test that does not look at it: the list test, for one,
  // does not compare refilled.
  Changes changes;
};

// Half of what matters here is what stays as it is. Where a case passes the same lines as text and
// expected, any re-breaking at all is a failure.
TEST(SetText, SetsProseAndLeavesWhatKeepsItsLines) {
  const Lines tolkien = {"The Road goes ever on and on", "Down from the door where it began.",
                         "Now far ahead the Road has gone,", "And I must follow, if I can,",
                         "                -- J. R. R. Tolkien"};
  // The second and fourth lines hang under the speech, past the speaker's name. Filling them as
  // prose would lose that alignment.
  const Lines dialogue = {"Supervisor: Do you think you understand the",
                          "            basic ideas of Quantum Mechanics?",
                          "Supervisee: Ah! Well, what do we mean by \"to understand\"",
                          "            in the context of Quantum Mechanics?"};
  // Runs of spaces put the second column at the same place in both rows: 11 + 3 and 4 + 10 are
  // both 14.
  const Lines table = {"Gravitation   is not responsible for",
                       "Love          people falling in love."};
  // Lines of 33 and 36 columns in a drawn text keep their breaks. Two short lines in a text of the
  // book's own are joined and filled, as the last case shows, so the mode decides here.
  const Lines einstein = {"Common sense is the collection of",
                          "prejudices acquired by age eighteen.",
                          "                -- Albert Einstein"};
  const Lines own_verse = {"You never wrote me any verse;", "I never asked you for a line.",
                           "You salt the front step while I sleep,",
                           "and I have read it every time."};
  // The shortest line has 24 columns and the longest 40, and a line of 26 stands right before the
  // one of 40. Uneven lengths alone must not turn verse into prose. The first line also ends in a
  // colon, yet what follows is no list.
  const Lines ballad = {"I learnt your road by heart that year:",
                        "the lamp, the gate, the hedge,",
                        "the lilac hanging over nine,",
                        "the cat along the ledge.",
                        "We left it when we married,",
                        "and I could walk it still,",
                        "from the bus stop to your father's gate,",
                        "with my eyes shut, up the hill."};
  // In the case under a heading, "in the" would still fit on the line before, at 66 columns. That
  // would leave "dark!" alone, and moving only "the" down with it gives two words in 10
  // characters, also a widow. So three words go down.
  const SetCase cases[] = {
      {"re-broken one line at a time",
       Mode::kDrawn,
       {"Sometimes when I get up in the", "morning, I feel very peculiar.  I feel",
        "like I've just got to bite a cat!  I feel like if I don't bite a cat",
        "before sundown, I'll go crazy!  But then I just take a deep breath",
        "and forget about it.  That's what is known as real maturity.",
        "                -- Snoopy"},
       {"Sometimes when I get up in the morning, I feel very peculiar.  I",
        "feel like I've just got to bite a cat!  I feel like if I don't bite",
        "a cat before sundown, I'll go crazy!  But then I just take a deep",
        "breath and forget about it.  That's what is known as real maturity.",
        "                -- Snoopy"},
       {.refilled = true}},
      // Under a heading the body keeps its indent; a sentence ending short of the measure
      // ends a paragraph.
      {"a body under a heading",
       Mode::kDrawn,
       {"A Parable of Modern Research:", "",
        "        Bob has lost his keys in a room which is dark except for one",
        "brightly lit corner.", "        \"Why are you looking under",
        "the light, you lost them in the dark!\"", "        \"I can only see here.\""},
       {"A Parable of Modern Research:", "",
        "        Bob has lost his keys in a room which is dark except for one",
        "        brightly lit corner.",
        "        \"Why are you looking under the light, you lost them", "        in the dark!\"",
        "        \"I can only see here.\""},
       {.refilled = true}},
      {"verse", Mode::kDrawn, tolkien, tolkien, {}},
      {"verse of the book's own", Mode::kOwn, own_verse, own_verse, {}},
      {"verse whose lines differ by 16 columns", Mode::kOwn, ballad, ballad, {}},
      {"speakers", Mode::kDrawn, dialogue, dialogue, {}},
      {"a table", Mode::kOwn, table, table, {}},
      {"short lines an author broke", Mode::kDrawn, einstein, einstein, {}},
      {"short lines in a text of the book's own",
       Mode::kOwn,
       {"Counting sheep never worked for me.", "I kept worrying about the ones at the back."},
       {"Counting sheep never worked for me. I kept worrying about the ones", "at the back."},
       {.refilled = true}},
  };
  for (const SetCase& c : cases) {
    // A fresh set of flags for each case, so that nothing carries over from the one before.
    Changes changes;
    const Lines set = SetText(c.text, c.mode, &changes);
    EXPECT_EQ(set, c.expected) << c.name << "\n" << Show(set);
    EXPECT_EQ(changes.refilled, c.changes.refilled) << c.name;
    // Feeds the result back in. This catches a rule whose output another rule, or the same one,
    // would change again.
    EXPECT_EQ(SetText(set, c.mode), set) << c.name << ": set again";
  }
}

// Labels go, and the several ways of naming a source all become "-- " at an indent of 16 columns,
// with further lines at 19, under the name. The long attribution shows why it may need breaking
// again: its first line is 55 columns at the margin but would be 71 at the indent. That counts as
// a change of attribution, not as refilled.
TEST(SetText, DropsLabelsAndSetsAttributionsInOneForm) {
  // A "#" with a number also appears in the numbered labels, but here it is part of the sentence
  // and has to stay.
  const Lines not_a_label = {"Corruption is not the #1 priority", "of the Police Commissioner.",
                             "                -- P. B. A. President E. J. Kiernan"};
  // The bracketed line stands before the attribution and belongs to the text. In the case of the
  // aside it comes after the attribution and is dropped, and a bracketed last line with no
  // attribution above it becomes one.
  const Lines translation = {"In vino veritas.", "        [In wine there is truth.]",
                             "                -- Pliny"};
  // The second line starts with "-- " just as an attribution does, but it carries on the sentence.
  const Lines dash = {"The universe is like a safe to which there is a combination",
                      "-- but the combination is locked up in the safe.",
                      "                -- Peter DeVries"};
  const SetCase cases[] = {
      // The quotation marks wrap the whole text; it moves to the margin and is filled.
      {"quote of the day",
       Mode::kDrawn,
       {"QOTD:", "        \"It's not the despair... I can",
        "        stand the despair.  It's the hope.\""},
       {"It's not the despair... I can stand the despair.  It's the hope."},
       {.refilled = true, .label = true}},
      {"a numbered series",
       Mode::kDrawn,
       {"Fortune's Real-Life Courtroom Quote #19:", "",
        "Q:  Doctor, how many autopsies have you performed on dead people?",
        "A:  All my autopsies have been performed on dead people."},
       {"Q:  Doctor, how many autopsies have you performed on dead people?",
        "A:  All my autopsies have been performed on dead people."},
       {.label = true}},
      {"fun facts",
       Mode::kDrawn,
       {"Fun Facts, #14:", "        In table tennis, whoever gets 21",
        "        points first wins.  That's how",
        "        it once was in baseball -- whoever got 21 runs first won."},
       {"In table tennis, whoever gets 21 points first wins.  That's how it",
        "once was in baseball -- whoever got 21 runs first won."},
       {.refilled = true, .label = true}},
      {"a number inside the text", Mode::kDrawn, not_a_label, not_a_label, {}},
      {"a compiler's aside",
       Mode::kDrawn,
       {"Wonder is the feeling of a philosopher,", "and philosophy begins in wonder.",
        "                -- Socrates, quoting Plato",
        "        [Huh?  That's like Johnson quoting Boswell]"},
       {"Wonder is the feeling of a philosopher,", "and philosophy begins in wonder.",
        "                -- Socrates, quoting Plato"},
       {.label = true}},
      {"a translation stays", Mode::kDrawn, translation, translation, {}},
      {"a name after the prose",
       Mode::kDrawn,
       {"A quarrel is quickly settled when deserted by one party;",
        "there is no battle unless there be two.  -- Seneca"},
       {"A quarrel is quickly settled when deserted by one party;",
        "there is no battle unless there be two.", "                -- Seneca"},
       {.attribution = true}},
      {"-Name under a text indented two spaces",
       Mode::kDrawn,
       {"  If you fall and break your legs, don't come running to me. -Samuel", "  Goldwyn"},
       {"If you fall and break your legs, don't come running to me.",
        "                -- Samuel Goldwyn"},
       {.attribution = true}},
      {"(By Name)",
       Mode::kDrawn,
       {"Talk is cheap. Show me the code.", "(By Linus Torvalds)"},
       {"Talk is cheap. Show me the code.", "                -- Linus Torvalds"},
       {.attribution = true}},
      {"a bracketed source",
       Mode::kDrawn,
       {"Wear me as a seal upon your heart, as a seal upon your arm;",
        "[Song of Solomon 8:6 (NEB)]"},
       {"Wear me as a seal upon your heart, as a seal upon your arm;",
        "                -- Song of Solomon 8:6 (NEB)"},
       {.attribution = true}},
      // At the margin, too wide at the one indent: filled under the name.
      {"an attribution at the margin",
       Mode::kDrawn,
       {"\"You can't teach seven foot.\"",
        "-- Frank Layton, Utah Jazz basketball coach, when asked",
        "   why he had recruited a seven-foot tall auto mechanic"},
       {"\"You can't teach seven foot.\"",
        "                -- Frank Layton, Utah Jazz basketball coach, when",
        "                   asked why he had recruited a seven-foot tall",
        "                   auto mechanic"},
       {.attribution = true}},
      {"a dash in the prose", Mode::kDrawn, dash, dash, {}},
  };
  for (const SetCase& c : cases) {
    Changes changes;
    const Lines set = SetText(c.text, c.mode, &changes);
    EXPECT_EQ(set, c.expected) << c.name << "\n" << Show(set);
    EXPECT_EQ(changes.label, c.changes.label) << c.name;
    EXPECT_EQ(changes.attribution, c.changes.attribution) << c.name;
    EXPECT_EQ(changes.refilled, c.changes.refilled) << c.name;
    EXPECT_EQ(SetText(set, c.mode), set) << c.name << ": set again";
  }
}

// List items get "- " in front and lose the comma, semicolon or full stop at their end, and the
// last one loses its leading "and". Commas inside an item stay. The long item breaks after 61
// columns because "briskly," would take it to 70, and its second line is indented by two to stand
// under the text.
TEST(SetText, SetsTheListsOfTheBooksOwnTextsInOneStyle) {
  const Lines marked = {"Rules of our house, arrived at over forty years:",
                        "- whoever cooks does not wash up", "- no decisions after ten at night"};
  // Has a line ending in a colon with indented lines below it, like the indented items, but the
  // third line returns to the margin and the poem goes on.
  const Lines verse = {"The morning hands me a list each day:", "  the bins, the post, the phone.",
                       "I fold it small and put it away", "  and leave the lot alone."};
  // Has the same outline as the bare items: a line ending in a colon, then three short lines at
  // the margin. It has to come back as verse, without markers.
  const Lines house = {"The house was bare the day we came:", "one kettle and one chair.",
                       "Now every shelf is full of us,", "and neither knows what's where."};
  const SetCase cases[] = {
      {"indented items",
       Mode::kOwn,
       {"What I kept from forty years of work:", "  a stapler that was never mine,",
        "  three people I still ring,", "  and the habit of waking at seven",
        "  for nobody at all."},
       {"What I kept from forty years of work:", "- a stapler that was never mine",
        "- three people I still ring", "- the habit of waking at seven for nobody at all"},
       {.list = true}},
      {"bare items",
       Mode::kOwn,
       {"Things that have never once let me down:", "the smell of bread in the oven,",
        "a dog pleased to see me,", "a letter in handwriting I know."},
       {"Things that have never once let me down:", "- the smell of bread in the oven",
        "- a dog pleased to see me", "- a letter in handwriting I know"},
       {.list = true}},
      {"marked items stay", Mode::kOwn, marked, marked, {}},
      {"verse with a colon is no list", Mode::kOwn, verse, verse, {}},
      {"verse under a line ending in a colon", Mode::kOwn, house, house, {}},
      {"a long item goes on two spaces in",
       Mode::kOwn,
       {"Things I have given up:", "  sugar in my tea;",
        "  the idea that I will one day enjoy running, or even walking briskly, to the shops;"},
       {"Things I have given up:", "- sugar in my tea",
        "- the idea that I will one day enjoy running, or even walking", "  briskly, to the shops"},
       {.list = true}},
  };
  for (const SetCase& c : cases) {
    Changes changes;
    const Lines set = SetText(c.text, c.mode, &changes);
    EXPECT_EQ(set, c.expected) << c.name << "\n" << Show(set);
    EXPECT_EQ(changes.list, c.changes.list) << c.name;
    EXPECT_EQ(SetText(set, c.mode), set) << c.name << ": set again";
  }
}

// The optional last argument is the text as its source had it. It tells breaks made to fit a width
// from breaks the author chose, which the book's lines alone cannot show.
TEST(SetText, FillsWhatTheOldBuilderBrokeAgainFromAWideSource) {
  // One line of 75 columns, too wide for the measure, so its breaks in the book cannot be the
  // author's.
  const Lines source = {
      "The only person who always got his work done by Friday was Robinson Crusoe."};
  const Lines book = {"The only person who always got his work",
                      "done by Friday was Robinson Crusoe."};
  // At 39 and 35 columns the two lines show no fault, so without the source they are left alone.
  EXPECT_EQ(SetText(book, Mode::kDrawn), book);
  const Lines set = SetText(book, Mode::kDrawn, nullptr, &source);
  // Breaking at 58 columns sends two words down. "Robinson" would still fit, at 67, but would
  // leave the last word alone.
  EXPECT_EQ(set, (Lines{"The only person who always got his work done by Friday was",
                        "Robinson Crusoe."}));
  // The source is still too wide on a second run, and the lines already filled must not move
  // because of it.
  EXPECT_EQ(SetText(set, Mode::kDrawn, nullptr, &source), set);
  // A source that fitted was the author's own breaks.
  EXPECT_EQ(SetText(book, Mode::kDrawn, nullptr, &book), book);
  // Tabs go to the next multiple of eight columns: the first to 8, and the one after "ab", at
  // column 10, to 16. The two spaces at the end are dropped.
  EXPECT_EQ(ExpandTabs({"\tab\tc  "}), (Lines{"        ab      c"}));
}

// A line holding just "%" separates two texts and belongs to neither. The blank line at the start
// of the second text is kept as an empty string, and the last text has no "%" after it, so writing
// gives back the same characters.
TEST(Cookies, ReadAndWrittenBackAlike) {
  const std::string file = "one\n  two\n%\n\nthree\n%\nfour\n";
  const std::vector<Lines> texts = ReadCookies(file);
  EXPECT_EQ(texts, (std::vector<Lines>{{"one", "  two"}, {"", "three"}, {"four"}}));
  EXPECT_EQ(WriteCookies(texts), file);
  // The mode comes from the file's name, with or without a directory and a number in front, as the
  // three names here show.
  EXPECT_EQ(ModeForFile("texts/09-own-gems"), Mode::kOwn);
  EXPECT_EQ(ModeForFile("texts/01-assorted-quotes"), Mode::kDrawn);
  EXPECT_EQ(ModeForFile("own-love"), Mode::kOwn);
}

}  // namespace
}  // namespace quillory::typeset

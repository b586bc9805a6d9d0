/*
 * Tests the rules that decide which texts may enter the book, which ones are copies of each other
 * and how strongly they belong to a theme. Several tests run a table in which near misses stand
 * beside hits, so that loosening a rule breaks a row just as tightening it does. NearDuplicateKey
 * links much of this: its result goes into the candidates for DropNearDuplicates, into DecisionKey
 * and into IsExcluded. Definitions have a path of their own, from the form of the first line
 * through IsDefinition and HeadWord to WithPartOfSpeech and DictionaryOrder.
 */
#include "tools/builder/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/builder/sections.h"

namespace quillory::builder {
namespace {

using Lines = std::vector<std::string>;

// The form is read from one line alone, so kTerm is no verdict yet: IsDefinition also looks at
// what follows the term.
TEST(DefinitionForm, ClassifiesTheFirstLine) {
  struct Case {
    const char* line;
    DefinitionForm form;
  };
  // A named part of speech settles the form, with or without a capital at the start. A bare term
  // is weaker evidence, since "Murphy's Law:" and "QOTD:" have the same shape as "Ambiguity:" and
  // must be told apart by their wording.
  const Case cases[] = {
      {"Absentee, n.:", kPartOfSpeech},
      {"tax office, n.:", kPartOfSpeech},
      {"Ambiguity:", kTerm},
      {"Acceptance testing: An unsuccessful attempt", kTerm},
      {"The Official Guide to doing business, part two:", kDefinitionLike},
      {"Murphy's Law:", kNoDefinition},
      {"18th Rule of Friendship:", kNoDefinition},
      {"QOTD:", kNoDefinition},
      {"If anything can go wrong, it will.", kNoDefinition},
      {"(1) a list item:", kNoDefinition},
      {"Q:      How do you stop an elephant from charging?", kNoDefinition},
  };
  for (const Case& c : cases) EXPECT_EQ(DefinitionFormOf(c.line), c.form) << c.line;
}

TEST(IsDefinition, NeedsAHeadWordAndADefinition) {
  EXPECT_TRUE(IsDefinition({"Afternoon, n.:", "\tThat part of the day we spend worrying."}));
  // No part of speech here: the short term and the indented line under it are enough.
  EXPECT_TRUE(IsDefinition({"Atlanta:", "\tAn entire city surrounded by an airport."}));
  // With the part of speech named, the definition may run on in the same line. The postage stamp
  // below also has a colon and a sentence after it, but no part of speech, and is refused.
  EXPECT_TRUE(IsDefinition({"Saint, n.: A dead sinner revised and edited."}));
  // A short term and a colon opening a sentence, or standing over lines at the margin.
  EXPECT_FALSE(IsDefinition({"Consider the postage stamp: its usefulness is its sticking."}));
  EXPECT_FALSE(IsDefinition({"Windows Airlines:", "The terminal is very neat and clean."}));
  // Indenting the heading does not help, as the line under it still stands at the margin.
  EXPECT_FALSE(IsDefinition({"\tTalking Pinhead Blues:", "Oh, I LOST my DOLL."}));
  // Meanings numbered "1." and "2." are welcome, even with attributions between them as in the
  // next text, while the "(1)" list under "Famous last words:" is not.
  EXPECT_TRUE(IsDefinition({"kern, v.:", "\t1. To pack type together.  2. A small object."}));
  EXPECT_TRUE(IsDefinition(
      {"Bore, n.:", "\t1. A guy with a two-hour vocabulary.", "\t\t-- Winchell",
       "\t2. A person who talks when you wish him to listen.", "\t\t-- Ambrose Bierce"}));
  // A head word alone, a list, a law.
  EXPECT_FALSE(IsDefinition({"Password:"}));
  // An attribution defines nothing, so this is still a head word alone.
  EXPECT_FALSE(IsDefinition({"Password:", "\t\t-- Somebody"}));
  EXPECT_FALSE(IsDefinition({"Famous last words:", "\t(1) \"Don't worry.\"", "\t(2) \"You?\""}));
  EXPECT_FALSE(IsDefinition({"Murphy's Law:", "\tIf anything can go wrong, it will."}));
  // A colon inside a figure ends no term.
  EXPECT_FALSE(IsDefinition({"Hindsight is always 20:20."}));
  // This has the indented body that lets "Atlanta:" pass, so the heading itself must give it away.
  // The same goes for "Dear Miss Manners:" below.
  EXPECT_FALSE(IsDefinition({"TIPS FOR PERFORMERS:", "\tThere is no music in space."}));
  EXPECT_FALSE(IsDefinition({"This login session: $13.99"}));
  EXPECT_FALSE(IsDefinition({"Dear Miss Manners:", "\tMy teacher says one must never."}));
  // A speaker's name before a colon has the shape of a term, so dialogue has to be kept out as
  // well.
  EXPECT_FALSE(IsDefinition({"Mike:   \"The Fourth Dimension?\"", "Bernie: \"Nobody ever.\""}));
  EXPECT_FALSE(
      IsDefinition({"The Great Movie Posters:", "", "HOT STEEL!", "\t\t-- The Cycle (1969)", "",
                    "TWO GREAT HORRORS!", "\t\t-- I Eat (1971)"}));
  // The head word comes out in lower case, without indentation, part of speech or anything after
  // the colon.
  EXPECT_EQ(HeadWord("Absentee, n.:"), "absentee");
  EXPECT_EQ(HeadWord("\tAcceptance testing: An attempt"), "acceptance testing");
}

TEST(NearDuplicateKey, SetsAsideHeadingsNicksAndAttributions) {
  const std::string plain = NearDuplicateKey({"If anything can go wrong, it will."});
  // The key is spelt out so that the loop below cannot pass on keys that are equal but wrong, such
  // as empty ones.
  EXPECT_EQ(plain, "ifanythingcangowrongitwill");
  // A nick goes from each line and not just from the first, and an attribution goes whether it has
  // its own line or trails the sentence.
  const Lines same[] = {
      {"Murphy's Law:", "\tIf anything can go wrong, it will."},
      {"QOTD: If anything can go wrong, it will!"},
      {"<Knghtbrd> If anything can go wrong,", "<Knghtbrd> it will."},
      {"If anything can go wrong, it will.", "\t\t-- Edward A. Murphy"},
      {"If anything can go wrong -- it will.  -- Murphy"},
      {"IF ANYTHING can go wrong,   it will..."},
  };
  for (const Lines& lines : same) EXPECT_EQ(NearDuplicateKey(lines), plain) << lines[0];
  // One word differs, and the key must show it: this guards against setting too much aside.
  EXPECT_NE(NearDuplicateKey({"If anything can go right, it will."}), plain);
}

// Eight candidates go in and five come out in their old order. Each of the three losses is counted
// under a single cause: the same key, a key contained in a longer one, or many shared 3-grams.
TEST(DropNearDuplicates, KeepsOneCopyAndDropsContainedTexts) {
  // Key, 3-grams and stored size are all derived from the same lines, so the different comparisons
  // see one text. By stored size the attributed copy from "love" is the larger of its pair, and it
  // is still the one kept.
  auto candidate = [](const std::string& file, Lines lines) {
    Candidate c;
    c.file = file;
    c.lines = std::move(lines);
    c.key = NearDuplicateKey(c.lines);
    c.trigrams = WordTrigrams(NearDuplicateWords(c.lines));
    for (const std::string& l : c.lines) c.stored += l.size() + 2;
    return c;
  };
  std::vector<Candidate> candidates;
  candidates.push_back(candidate("fortunes", {"Love means never having to say you're sorry."}));
  candidates.push_back(
      candidate("love", {"Love means never having to say you're sorry.", "\t\t-- Erich Segal"}));
  candidates.push_back(candidate("wisdom", {"A short text."}));
  candidates.push_back(candidate("work", {"He said: a short text, and left."}));
  candidates.push_back(candidate(
      "art", {"Everyone knows that the early bird gets the worm, but the second mouse gets",
              "the cheese."}));
  candidates.push_back(
      candidate("kids", {"The early bird gets the worm, but the second mouse gets the cheese."}));
  // The same saying in other words, under another name: the copy from the themed file stays.
  candidates.push_back(
      candidate("work", {"Marriage is the only war in which you sleep with the enemy, they say.",
                         "\t\t-- Anonymous"}));
  // The copy above has 12 3-grams and this one 11, of which 8 are shared: 8 of 15 distinct ones,
  // just over half. The keys differ and neither contains the other, so it takes the 3-grams to
  // catch the pair.
  candidates.push_back(candidate(
      "men-women", {"Marriage is the only war where you sleep with the enemy, they say."}));
  ReadStats stats;
  const std::vector<Candidate> kept = DropNearDuplicates(std::move(candidates), stats);
  // The file names tell the survivors apart. "work" went in twice, and its place before "art"
  // shows which of the two came through.
  std::vector<std::string> files;
  for (const Candidate& c : kept) files.push_back(c.file);
  // The copy from the themed file is kept over the plainer one; the contained text goes,
  // but one too short to judge stays.
  EXPECT_EQ(files, (std::vector<std::string>{"love", "wisdom", "work", "art", "men-women"}));
  EXPECT_EQ(stats.duplicates, 1);
  EXPECT_EQ(stats.contained, 1);
  EXPECT_EQ(stats.similar, 1);
}

TEST(RuleRejection, WhatABookOfQuotationsDoesNotPrint) {
  struct Case {
    Lines lines;
    const char* file;
    RuleReason reason;
  };
  // Texts to keep stand beside refused ones they resemble: comparison signs beside nicks in angle
  // brackets, "$#@%!" beside a mail address, a bracketed aside beside an editor's note. A message
  // id counts as a mail address, and a drawing is refused as kCode just like a program. "You will
  // never find" shows that opening with "You will" does not by itself make a prediction.
  const Case cases[] = {
      {{"<Knghtbrd> you're on.", "<Mercury> I'd love to."}, "knghtbrd", RuleReason::kChat},
      {{"[12:03] <liw> damn, the mouse moves again"}, "linux", RuleReason::kChat},
      {{"* aj sighs", "  <Kb^Zzz> aj - tell me about it"}, "debian", RuleReason::kChat},
      {{"If a < b and c > d, then nothing follows."}, "science", RuleReason::kNone},
      {{"<<<< TOP SECRET >>>>"}, "work", RuleReason::kNone},
      {{"Real programmers don't comment.", "\t\t-- jvh@clinet.FI"},
       "computers",
       RuleReason::kMailAddress},
      {{"It works.", "\t-- Larry Wall in <199710011704.KAA21395@wall.org>"},
       "perl",
       RuleReason::kMailAddress},
      {{"Curse it all: $#@%!"}, "work", RuleReason::kNone},
      {{"Bigamy: one wife too many.", "\t\t[Once is too often.  Ed.]"},
       "definitions",
       RuleReason::kEditorsNote},
      {{"I never said it [ed. note - he did]."}, "fortunes", RuleReason::kEditorsNote},
      {{"Ask the cookie editor -ed.]"}, "fortunes", RuleReason::kEditorsNote},
      {{"He was promoted [and then he retired]."}, "work", RuleReason::kNone},
      {{"int main() {", "  return 0;", "}"}, "computers", RuleReason::kCode},
      {{"$x = 1;", "print $x + $y;"}, "perl", RuleReason::kCode},
      {{"   ___     ___", "  /   \\___/   \\", "  \\___/   \\___/", "  Two spectacles."},
       "art",
       RuleReason::kCode},
      // Verse closes its lines with ';' too.
      {{"First, tell 'em what you're goin' to tell 'em;", "then tell 'em;",
        "then tell 'em what you've tole 'em."},
       "politics",
       RuleReason::kNone},
      {{"Allow 6 to 8 weeks for delivery."}, "disclaimer", RuleReason::kLabel},
      {{"You will be married within a year."}, "fortunes", RuleReason::kPrediction},
      {{"Your lucky number has been disconnected."}, "fortunes", RuleReason::kPrediction},
      {{"You will never find a more wretched hive of scum.", "\t\t-- Obi-Wan Kenobi"},
       "startrek",
       RuleReason::kNone},
      {{"You'll never see all the places, or read all the books."}, "fortunes", RuleReason::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuleRejection(c.lines, c.file), c.reason) << c.lines[0];
  }
}

// The function returns a new first line and leaves the text as it was, so its caller has to put
// the line in place.
TEST(WithPartOfSpeech, GivesABareTermThePartItsDefinitionShows) {
  struct Case {
    Lines lines;
    const char* first;
  };
  // The evidence is how the definition opens: "A modern school" makes Academy a noun, "To provide"
  // makes Armadillo a verb. The part goes in before the colon, and a blank that stood there is
  // dropped. A part already present is kept and at most respelt.
  const Case cases[] = {
      {{"Academy:", "\tA modern school where football is taught."}, "Academy, n.:"},
      {{"Acceptance testing: An unsuccessful attempt to find bugs."},
       "Acceptance testing, n.: An unsuccessful attempt to find bugs."},
      {{"Armadillo :", "\tTo provide weapons to a Spanish pickle."}, "Armadillo, v.:"},
      // Nothing shows the part: a gerund, a plural, an adjective's gloss.
      {{"Ambiguity:", "\tTelling the truth when you don't mean to."}, "Ambiguity:"},
      {{"All new:", "\tParts not interchangeable with previous model."}, "All new:"},
      {{"Absentee, n.:", "\tA person with an income."}, "Absentee, n.:"},
      // One style: a capital, and the part of speech spelt one way.
      {{"belief, n:", "\tSomething you do not believe."}, "Belief, n.:"},
      {{"Cold, adj:", "\tWhen the politicians walk around."}, "Cold, adj.:"},
      {{"Bugs, pl.n.:", "\tA colony of them."}, "Bugs, pl. n.:"},
      {{"Confidant, confidante, n:", "\tOne entrusted by A."}, "Confidant, confidante, n.:"},
      {{"armadillo:", "\tTo provide weapons to a Spanish pickle."}, "Armadillo, v.:"},
      {{"Krogt, n. (chemical symbol: Kr):", "\tThe coating."}, "Krogt, n. (chemical symbol: Kr):"},
  };
  for (const Case& c : cases) {
    const std::string first = WithPartOfSpeech(c.lines);
    EXPECT_EQ(first, c.first) << c.lines[0];
    // With its new first line the text must still pass as a definition, whether or not a part was
    // added.
    Lines styled = c.lines;
    styled[0] = first;
    EXPECT_TRUE(IsDefinition(styled)) << c.lines[0];
    // The plural needs its own search, because ", pl. n." does not contain ", n.". For
    // "Ambiguity:" none of the four is found, and the form must then be something other than
    // kPartOfSpeech.
    const bool has_part =
        first.find(", n.") != std::string::npos || first.find(", v.") != std::string::npos ||
        first.find(", adj.") != std::string::npos || first.find(", pl. n.") != std::string::npos;
    EXPECT_EQ(DefinitionFormOf(first) == kPartOfSpeech, has_part) << c.lines[0];
  }
}

// Reduced to letters, the words compare as abacus, abm, abomb, iceberg, icecream, io, zymurgy. A
// comparison by bytes would let the blank put "Ice cream" before "Iceberg" and the slash put "I/O"
// before both.
TEST(DictionaryOrder, IgnoresCaseAndEverythingButLettersAndDigits) {
  auto definition = [](const std::string& first) {
    Candidate c;
    c.file = "definitions";
    c.lines = {first, "\tA joke."};
    c.head_word = HeadWord(first);
    return c;
  };
  std::vector<Candidate> words;
  for (const char* first : {"Zymurgy, n.:", "a-bomb, n.:", "Abacus, n.:", "ABM, n.:",
                            "Ice cream, n.:", "Iceberg, n.:", "I/O, n.:"}) {
    words.push_back(definition(first));
  }
  // As the less-than of std::sort, DictionaryOrder must be a strict weak ordering, so it has to
  // answer false for two words that compare equal.
  std::sort(words.begin(), words.end(), DictionaryOrder);
  std::vector<std::string> order;
  for (const Candidate& c : words) order.push_back(c.lines[0]);
  EXPECT_EQ(order, (Lines{"Abacus, n.:", "ABM, n.:", "a-bomb, n.:", "Iceberg, n.:",
                          "Ice cream, n.:", "I/O, n.:", "Zymurgy, n.:"}));
}

// Proposals finds a reader's decisions under this key, so a change to the hash, or to
// NearDuplicateKey beneath it, would part decisions already made from their texts.
TEST(DecisionKey, IsTheFnv1aHashOfTheKeyInHex) {
  // The published test vectors of 64-bit FNV-1a.
  EXPECT_EQ(DecisionKey(""), "cbf29ce484222325");
  // One byte is enough to tell FNV-1a from FNV-1, which multiplies before it mixes the byte in.
  EXPECT_EQ(DecisionKey("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(DecisionKey("foobar"), "85944171f73967e8");
  // Two copies that differ in wrapping, punctuation or attribution share it.
  EXPECT_EQ(DecisionKey(NearDuplicateKey({"Love is blind.", "\t\t-- Somebody"})),
            DecisionKey(NearDuplicateKey({"LOVE is   blind!"})));
}

TEST(IsExcluded, LeavesOutWhatAGeneralReaderWouldNotWant) {
  struct Case {
    Lines lines;
    bool excluded;
  };
  // The object may be a pronoun, as in "drowned her", and the fourth text is refused without any
  // violence in it.
  const Case cases[] = {
      {{"I can usually suppress the urge to tackle a girl into the bushes."}, true},
      {{"You can't step up and kill a woman without feeling unchivalrous."}, true},
      {{"My darling wife was always glum.", "I drowned her in a cask of rum."}, true},
      {{"penis jokes are okay in mixed company."}, true},
      // A violent word without a woman as its object, a woman without violence.
      {{"I'd rather drown myself in the noise of my amplifier."}, false},
      {{"A woman's place is in the House, and in the Senate."}, false},
      {{"Time flies like an arrow; kill time, not your neighbour."}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsExcluded(c.lines, NearDuplicateKey(c.lines)), c.excluded) << c.lines[0];
  }
}

// Apart from zero no score is pinned, just which of two is greater, so the weights can be tuned as
// long as that order holds. The text is passed in lower case with a newline after each line.
TEST(ThemeScore, ThemedFilesEarlyWordsAndLooseIdioms) {
  // The themed file counts most, and most for a text that names the theme.
  EXPECT_GT(ThemeScore("love is blind.\n", "love", kLove),
            ThemeScore("love is blind.\n", "work", kLove));
  EXPECT_GT(ThemeScore("love is blind.\n", "love", kLove),
            ThemeScore("some text.\n", "love", kLove));
  // The themed file is worth something even for a text without a theme word, but, as the next line
  // shows, nothing towards another theme.
  EXPECT_GT(ThemeScore("some text.\n", "love", kLove), 0);
  EXPECT_EQ(ThemeScore("some text.\n", "love", kMarriage), 0);
  // A theme word early counts more than one late.
  EXPECT_GT(ThemeScore("love is all you need, and a good cup of tea.\n", "work", kLove),
            ThemeScore("all you need is a good cup of tea, and love.\n", "work", kLove));
  struct OffTheme {
    const char* lower;
    Theme theme;
  };
  // These are scored as texts from "work", so that no themed file lifts them. A theme word in a
  // set phrase, in a program or about a thing is no sign of the theme. Zero or less is accepted,
  // which leaves room for an idiom to count against a text.
  const OffTheme off[] = {
      {"i'd love to go out with you, but my favorite show is on.\n", kLove},
      {"if loving linux is wrong, i don't wanna be right.\n", kLove},
      {"i used to have a drinking problem.  now i love the stuff.\n", kLove},
      {"$you = new you;\nhonk() if $you->love(perl)\n", kLove},
      {"misery loves company.\n", kLove},
      {"kiss your keyboard goodbye!\n", kLove},
      {"marvin the nature lover spied a grasshopper.\n", kLove},
      {"he is married to the job.\n", kMarriage},
      {"nothing about any theme at all.\n", kMenWomen},
      {"my wife and i are happy.\n", kLove},
  };
  for (const OffTheme& o : off) EXPECT_LE(ThemeScore(o.lower, "work", o.theme), 0) << o.lower;
  // The same sentence scores at most zero for Love in the table above: a wife speaks for Marriage
  // alone of these two.
  EXPECT_GT(ThemeScore("my wife and i are happy.\n", "work", kMarriage), 0);
  EXPECT_GT(ThemeScore("women and men will never agree.\n", "work", kMenWomen), 0);
}

}  // namespace
}  // namespace quillory::builder

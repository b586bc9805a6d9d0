#include "tools/builder/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory::builder {
namespace {

using Lines = std::vector<std::string>;

TEST(DefinitionForm, ClassifiesTheFirstLine) {
  struct Case {
    const char* line;
    DefinitionForm form;
  };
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
  EXPECT_TRUE(IsDefinition({"Atlanta:", "\tAn entire city surrounded by an airport."}));
  EXPECT_TRUE(IsDefinition({"Saint, n.: A dead sinner revised and edited."}));
  // A short term and a colon opening a sentence, or standing over lines at the margin.
  EXPECT_FALSE(IsDefinition({"Consider the postage stamp: its usefulness is its sticking."}));
  EXPECT_FALSE(IsDefinition({"Windows Airlines:", "The terminal is very neat and clean."}));
  EXPECT_FALSE(IsDefinition({"\tTalking Pinhead Blues:", "Oh, I LOST my DOLL."}));
  EXPECT_TRUE(IsDefinition({"kern, v.:", "\t1. To pack type together.  2. A small object."}));
  // A head word alone, a list, a law.
  EXPECT_FALSE(IsDefinition({"Password:"}));
  EXPECT_FALSE(IsDefinition({"Password:", "\t\t-- Somebody"}));
  EXPECT_FALSE(IsDefinition({"Famous last words:", "\t(1) \"Don't worry.\"", "\t(2) \"You?\""}));
  EXPECT_FALSE(IsDefinition({"Murphy's Law:", "\tIf anything can go wrong, it will."}));
  EXPECT_FALSE(IsDefinition({"Hindsight is always 20:20."}));
  EXPECT_FALSE(IsDefinition({"TIPS FOR PERFORMERS:", "\tThere is no music in space."}));
  EXPECT_FALSE(IsDefinition({"This login session: $13.99"}));
  EXPECT_FALSE(IsDefinition({"Dear Miss Manners:", "\tMy teacher says one must never."}));
  EXPECT_FALSE(IsDefinition({"Mike:   \"The Fourth Dimension?\"", "Bernie: \"Nobody ever.\""}));
  EXPECT_FALSE(
      IsDefinition({"The Great Movie Posters:", "", "HOT STEEL!", "\t\t-- The Cycle (1969)", "",
                    "TWO GREAT HORRORS!", "\t\t-- I Eat (1971)"}));
  EXPECT_EQ(HeadWord("Absentee, n.:"), "absentee");
  EXPECT_EQ(HeadWord("\tAcceptance testing: An attempt"), "acceptance testing");
}

TEST(NearDuplicateKey, SetsAsideHeadingsNicksAndAttributions) {
  const std::string plain = NearDuplicateKey({"If anything can go wrong, it will."});
  EXPECT_EQ(plain, "ifanythingcangowrongitwill");
  const Lines same[] = {
      {"Murphy's Law:", "\tIf anything can go wrong, it will."},
      {"QOTD: If anything can go wrong, it will!"},
      {"<Knghtbrd> If anything can go wrong,", "<Knghtbrd> it will."},
      {"If anything can go wrong, it will.", "\t\t-- Edward A. Murphy"},
      {"If anything can go wrong -- it will.  -- Murphy"},
      {"IF ANYTHING can go wrong,   it will..."},
  };
  for (const Lines& lines : same) EXPECT_EQ(NearDuplicateKey(lines), plain) << lines[0];
  EXPECT_NE(NearDuplicateKey({"If anything can go right, it will."}), plain);
}

TEST(DropNearDuplicates, KeepsOneCopyAndDropsContainedTexts) {
  auto candidate = [](const std::string& file, Lines lines) {
    Candidate c;
    c.file = file;
    c.lines = std::move(lines);
    c.key = NearDuplicateKey(c.lines);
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
  ReadStats stats;
  const std::vector<Candidate> kept = DropNearDuplicates(std::move(candidates), stats);
  std::vector<std::string> files;
  for (const Candidate& c : kept) files.push_back(c.file);
  // The copy from the themed file is kept over the plainer one; the contained text goes,
  // but one too short to judge stays.
  EXPECT_EQ(files, (std::vector<std::string>{"love", "wisdom", "work", "art"}));
  EXPECT_EQ(stats.duplicates, 1);
  EXPECT_EQ(stats.contained, 1);
}

TEST(IsSingleVoice, OnlyOneUnnamedSpeaker) {
  struct Case {
    Lines lines;
    bool single;
  };
  const Case cases[] = {
      {{"I used to have a drinking problem.", "Now I drink only on weekdays."}, true},
      {{"<Mercury> Knghtbrd: I'd love to see support for it.", "<Knghtbrd> you're on."}, false},
      {{"Norm:  Hey, everybody.", "All:   NORM!"}, false},
      {{"Humor in the Court:", "Q.  What is your brother-in-law's name?", "A.  Borofkin."}, false},
      {{"Atlanta:", "\tAn entire city surrounded by an airport."}, true},
      {{"Who cares if its twenty below?        -- Linus Torvalds"}, false},
      {{"World Domination, of course.", "\t\t-- Linus Torvalds"}, false},
      {{"Murphy's Laws:", "\t(1) If anything can go wrong, it will."}, false},
      {{"As Einstein never said, God does not play dice."}, false},
      {{"\"I never said half the things I said.\""}, false},
      {{"Serocki's Stricture:", "\tMarriage is always a bachelor's last option."}, false},
      {{"With my own hands I opened to my love.", "[Song of Solomon 5:3-7 (NEB)]"}, false},
      {{"Windows without the X is like making love without a partner.", "(By Madsen Wikholm)"},
       false},
      {{"The untrained mind has made a formal commitment.", "- Steve Allen, comedian"}, false},
      {{"Hoping to goodness is not theologically sound. - Peanuts"}, false},
      {{"How do I type it in a GUI?", "(Discussion in comp.os.linux.misc", "on interfaces.)"},
       false},
      {{"Fifth Law of Applied Terror:", "\tIf you are given an open-book exam, you forget it."},
       false},
      {{"A minus - Sign of the times - is what I got."}, true},
      {{"On a tous un peu peur de l'amour.", "\t[One is always a little afraid of love,",
        "\t all the same.]"},
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSingleVoice(c.lines), c.single) << c.lines[0];
}

TEST(IsExcluded, LeavesOutWhatAGeneralReaderWouldNotWant) {
  struct Case {
    Lines lines;
    bool excluded;
  };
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

TEST(ThemeScore, ThemedFilesEarlyWordsAndLooseIdioms) {
  // The themed file counts most, and most for a text that names the theme.
  EXPECT_GT(ThemeScore("love is blind.\n", "love", kLove),
            ThemeScore("love is blind.\n", "work", kLove));
  EXPECT_GT(ThemeScore("love is blind.\n", "love", kLove),
            ThemeScore("some text.\n", "love", kLove));
  EXPECT_GT(ThemeScore("some text.\n", "love", kLove), 0);
  EXPECT_EQ(ThemeScore("some text.\n", "love", kMarriage), 0);
  // A theme word early counts more than one late.
  EXPECT_GT(ThemeScore("love is all you need, and a good cup of tea.\n", "work", kLove),
            ThemeScore("all you need is a good cup of tea, and love.\n", "work", kLove));
  struct OffTheme {
    const char* lower;
    Theme theme;
  };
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
  EXPECT_GT(ThemeScore("my wife and i are happy.\n", "work", kMarriage), 0);
  EXPECT_GT(ThemeScore("women and men will never agree.\n", "work", kMenWomen), 0);
}

}  // namespace
}  // namespace quillory::builder

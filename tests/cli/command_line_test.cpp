#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quillory_version.h"
#include "support/fixture_corpus.h"

namespace quillory {
namespace {

using ::quillory::test::FixtureCorpus;

// Entries 1..9 are sections 1..9; section 10 holds entries 10..12 and the six one-entry
// Volumes 2..7, so the collection has 18 entries. Code-page letters reach a line only
// through the Dictionary: code 127 stands for 0x82 (e acute) and 128 for 0x9C (the pound
// sign); code 1 is shown as a smiling face.
FixtureCorpus Collection() {
  FixtureCorpus collection = FixtureCorpus::Simple({
      {"", "  First line, indented   ", "Second line: love and LOVE", "love again", "", "  "},
      {"Caf\x7f au lait costs \x80"
       "2 \x01"},
      {"Nothing here?"},
      {"LOVE in capitals"},
      {"Entry 5"},
      {"Entry 6"},
      {"Entry 7"},
      {"Entry 8"},
      {"Entry 9"},
      {"Entry 10"},
      {"Entry 11"},
      {"Entry 12"},
  });
  collection.dictionary_bytes[0] = 1;
  collection.dictionary_bytes[1] = 0x82;
  collection.dictionary_bytes[kDictionaryRecordBytes] = 1;
  collection.dictionary_bytes[kDictionaryRecordBytes + 1] = 0x9C;
  collection.Refresh();
  return collection;
}

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

Outcome RunShell(const CorpusData& data, const std::vector<std::string_view>& arguments) {
  Outcome outcome;
  const CommandLine command_line = ReadCommandLine(arguments);
  EXPECT_NE(command_line.command, ShellCommand::kNone);
  outcome.status = RunShellCommand(command_line, data, outcome.out, outcome.err);
  return outcome;
}

std::string Usage(std::string_view reason) {
  return "quillory: " + std::string(reason) + "\nTry 'quillory --help' for more information.\n";
}

struct ShellCase {
  std::vector<std::string_view> arguments;
  std::string out;
  std::string err;
  int status;
};

TEST(ShellCommandTest, PrintsAndFailsAsDocumented) {
  const FixtureCorpus collection = Collection();
  const std::string entry1 = "  First line, indented\nSecond line: love and LOVE\nlove again\n";
  const std::string range_error = " - must be in the range 1..18\n";
  const std::vector<ShellCase> cases = {
      {{"--version"}, "quillory " QUILLORY_VERSION " (18 entries)\n", "", 0},
      // Entries: own indentation, no trailing spaces, no empty lines around, UTF-8.
      {{"--entry", "1"}, entry1, "", 0},
      {{"--entry=+1"}, entry1, "", 0},
      {{"--entry", "$2"}, "Café au lait costs £2 ☺\n", "", 0},
      {{"--entry", " 4"}, "LOVE in capitals\n", "", 0},
      {{"--entry", "$12"}, "Volume 7 entry 1.\n", "", 0},
      {{"--entry", "19"}, "", "quillory: invalid entry number '19'" + range_error, 2},
      {{"--entry", "0"}, "", "quillory: invalid entry number '0'" + range_error, 2},
      {{"--entry", "-3"}, "", "quillory: invalid entry number '-3'" + range_error, 2},
      {{"--entry", "65537"}, "", "quillory: invalid entry number '65537'" + range_error, 2},
      {{"--entry", "12 "}, "", Usage("invalid entry number '12 '"), 2},
      {{"--entry", "$"}, "", Usage("invalid entry number '$'"), 2},
      {{"--entry"}, "", Usage("option '--entry' requires an argument"), 2},
      // Search: a..z match their capitals, one line per entry (its first match).
      {{"--find", "LOVE"}, "1: Second line: love and LOVE\n4: LOVE in capitals\n", "", 0},
      {{"--find=love", "--section", "4"}, "4: LOVE in capitals\n", "", 0},
      {{"--section=1", "--find", "indented"}, "1:   First line, indented\n", "", 0},
      {{"--find", "café"}, "2: Café au lait costs £2 ☺\n", "", 0},
      {{"--find", "CAFÉ"}, "", "", 1},  // code-page letters must be equal
      {{"--find", "£2 ☺"}, "2: Café au lait costs £2 ☺\n", "", 0},
      {{"--find", "?"}, "3: Nothing here?\n", "", 0},
      {{"--find", "€"}, "", "", 1},     // not in the code page: no stand-in "?" matches
      {{"--find", "\xff"}, "", "", 1},  // broken UTF-8
      {{"--find", "zebra"}, "", "", 1},
      {{"--find", ""}, "", "", 1},
      {{"--find", "--help"}, "", "", 1},  // the value is taken as it stands
      {{"--find", "love", "--section", "2"}, "", "", 1},
      {{"--find"}, "", Usage("option '--find' requires an argument"), 2},
      // Sections.
      {{"--sections"},
       " 1     1     1  Assorted quotes from various sources\n"
       " 2     2     1  Men and women\n"
       " 3     3     1  Some words of my own on men and women\n"
       " 4     4     1  Love\n"
       " 5     5     1  Some words of my own on love\n"
       " 6     6     1  Marriage\n"
       " 7     7     1  Some words of my own on marriage\n"
       " 8     8     1  Assorted jewels\n"
       " 9     9     1  Some gems of my own\n"
       "10    10     9  The thinking man's dictionary\n",
       "",
       0},
      // Misuse.
      {{"--sections", "--section", "2"},
       "",
       Usage("option '--section' does not go with '--sections'"),
       2},
      {{"--find", "x", "--seed", "1"}, "", Usage("option '--seed' does not go with '--find'"), 2},
      {{"--section", "2"}, "", Usage("option '--section' needs '--random' or '--find'"), 2},
      {{"-B", "--seed", "2"}, "", Usage("option '--seed' needs '--random'"), 2},
      {{"--random", "--section", "11"},
       "",
       Usage("invalid section '11' - must be in the range 1..10"),
       2},
      {{"--random", "--section", "0"},
       "",
       Usage("invalid section '0' - must be in the range 1..10"),
       2},
      {{"--random", "--section"}, "", Usage("option '--section' requires an argument"), 2},
      {{"--random", "--section", "2", "--section", "3"},
       "",
       Usage("option '--section' given twice"),
       2},
      {{"--random", "--seed", "-1"},
       "",
       Usage("invalid seed '-1' - must be a whole number 0..18446744073709551615"),
       2},
      {{"--random", "--seed", "18446744073709551616"},
       "",
       Usage(
           "invalid seed '18446744073709551616' - must be a whole number 0..18446744073709551615"),
       2},
      {{"--entry", "1", "--find", "x"},
       "",
       Usage("options '--entry' and '--find' cannot be used together"),
       2},
      {{"--entry", "1", "--entry", "2"}, "", Usage("option '--entry' given twice"), 2},
      {{"-h", "--version"}, "", Usage("options '-h' and '--version' cannot be used together"), 2},
      {{"--version", "--colour"}, "", Usage("unrecognized option '--colour'"), 2},
      {{"--colour=red", "--version"}, "", Usage("unrecognized option '--colour=red'"), 2},
      {{"--sections", "extra"}, "", Usage("unexpected argument 'extra'"), 2},
      {{"--random", "-"}, "", Usage("unexpected argument '-'"), 2},
      {{"-b", "--version"},
       "",
       Usage("option '-B' belongs to the full-screen reader, not to '--version'"),
       2},
      {{"--help=yes"}, "", Usage("option '--help' doesn't allow an argument"), 2},
      {{"--random=1"}, "", Usage("option '--random' doesn't allow an argument"), 2},
  };
  for (const ShellCase& c : cases) {
    std::string shown;
    for (std::string_view a : c.arguments) shown += " [" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    const Outcome outcome = RunShell(collection.data(), c.arguments);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
  }
}

TEST(ShellCommandTest, WithoutShellOptionsTheCommandLineIsTheReaders) {
  const std::vector<std::vector<std::string_view>> reader_lines = {
      {}, {"-B"}, {"-b"}, {"-Bx", "second"}, {"--colour"}, {"file.txt", "-"},
  };
  for (const auto& arguments : reader_lines) {
    EXPECT_EQ(ReadCommandLine(arguments).command, ShellCommand::kNone) << arguments.size();
  }
}

TEST(ShellCommandTest, HelpNamesEveryOptionAndTheManualPage) {
  const FixtureCorpus collection = Collection();
  for (std::string_view flag : {"-h", "--help"}) {
    const Outcome outcome = RunShell(collection.data(), {flag});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out.starts_with("Usage: quillory [-B]\n")) << outcome.out;
    for (std::string_view option :
         {"-h, --help", "--version", "--entry N", "--random", "--find TEXT", "--sections",
          "--section S", "--seed K", "1..18", "man quillory"}) {
      EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos);
  }
}

TEST(ShellCommandTest, RandomPicksEveryEntryOfItsRangeAndRepeatsForASeed) {
  const FixtureCorpus collection = Collection();
  CorpusState corpus = collection.State();
  std::vector<std::string> texts(19);
  for (std::uint16_t n = 1; n <= 18; ++n) {
    LoadEntry(corpus, n);
    texts[n] = EntryText(corpus);
  }

  // Over many seeds every entry of section 10 (10..18) comes up, and nothing else.
  std::set<std::uint16_t> picked;
  for (std::uint64_t seed = 0; seed < 300; ++seed) picked.insert(PickEntry(seed, 10, 18));
  EXPECT_EQ(picked, (std::set<std::uint16_t>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(PickEntry(99, 7, 7), 7);

  // The printed entry is the picked one, and a seed always gives the same pick.
  for (std::string_view seed : {"0", "1", "12345", "18446744073709551615"}) {
    const Outcome first = RunShell(collection.data(), {"--random", "--seed", seed, "--section=10"});
    const std::string seed_option = "--seed=" + std::string(seed);
    const Outcome again = RunShell(collection.data(), {seed_option, "--random", "--section", "10"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, again.out);
    EXPECT_EQ(first.out, texts[PickEntry(std::stoull(std::string(seed)), 10, 18)]) << seed;
  }

  // From the clock: still one whole entry of the range.
  const Outcome clock = RunShell(collection.data(), {"--random", "--section", "4"});
  EXPECT_EQ(clock.status, 0);
  EXPECT_EQ(clock.out, texts[4]);
  const Outcome any = RunShell(collection.data(), {"--random"});
  EXPECT_NE(std::find(texts.begin() + 1, texts.end(), any.out), texts.end()) << any.out;
}

}  // namespace
}  // namespace quillory

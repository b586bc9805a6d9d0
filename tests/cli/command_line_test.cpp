/*
 * Runs the shell options of the command line against a small built collection and compares the
 * text on each stream and the exit status with what is expected. Arguments go through
 * ReadCommandLine to RunShellCommand, which fills two strings and returns the status; tables of
 * cases take this path one row at a time. Other tests call the day, seed and option-table
 * functions directly. Tests that depend on the time zone or the marks file change the environment
 * of the whole process through scoped objects, which must stay alive for as long as the runs they
 * serve. Expected ranges, lengths and picks follow from the fixture's 18 entries, so a change to
 * its texts or their number reaches many tests.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "marks/marks.h"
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
  // Entry 1 has an empty line in front, blank lines behind and trailing spaces, so that printing
  // has something to trim. The text of entry 2 is split into two literals because a hexadecimal
  // escape takes in every hexadecimal digit after it: "\x802" would be read as one number and not
  // as code 128 followed by a 2.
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
  // The first record serves code 127 and the one kDictionaryRecordBytes further on serves code
  // 128. These bytes are changed after Simple() has built the collection, so Refresh() comes after
  // the last of them and before the collection is handed out.
  collection.dictionary_bytes[0] = 1;
  collection.dictionary_bytes[1] = 0x82;
  collection.dictionary_bytes[kDictionaryRecordBytes] = 1;
  collection.dictionary_bytes[kDictionaryRecordBytes + 1] = 0x9C;
  collection.Refresh();
  return collection;
}

// The status starts at -1, a value no test expects, so an outcome whose status was never set
// cannot pass for 0, 1 or 2.
struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Misused lines must also give a command other than kNone, because their message and status 2 come
// from RunShellCommand like any other result. The overload used here takes no time, so a --today
// run through it depends on the day of the test; the expected text must then hold on any day.
Outcome RunShell(const CorpusData& data, const std::vector<std::string_view>& arguments) {
  Outcome outcome;
  const CommandLine command_line = ReadCommandLine(arguments);
  EXPECT_NE(command_line.command, ShellCommand::kNone);
  outcome.status = RunShellCommand(command_line, data, outcome.out, outcome.err);
  return outcome;
}

// Malformed lines end with the hint to try --help. An entry number that is well formed but out of
// range does not get it, so those cases spell out their message: '19' gives one line, while '1e3'
// gives two.
std::string Usage(std::string_view reason) {
  return "quillory: " + std::string(reason) + "\nTry 'quillory --help' for more information.\n";
}

// The arguments are views, so the text behind them must outlive the case. Both streams are
// compared whole, which means an empty `err` demands silence there and is not a field left out.
struct ShellCase {
  std::vector<std::string_view> arguments;
  std::string out;
  std::string err;
  int status;
};

// Runs every case on `data` and checks what it prints on each stream and its status.
void ExpectShellCases(const CorpusData& data, std::span<const ShellCase> cases) {
  for (const ShellCase& c : cases) {
    std::string shown;
    // Brackets around each argument keep spaces visible in a failure message: [ 4] and [4] are
    // different cases here.
    for (std::string_view a : c.arguments) shown += " [" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    const Outcome outcome = RunShell(data, c.arguments);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
  }
}

TEST(ShellCommandTest, PrintsAndFailsAsDocumented) {
  const FixtureCorpus collection = Collection();
  // This is entry 1 as it should print: the two leading spaces stay, while trailing spaces and the
  // blank lines at both ends go. Later tests repeat the same text.
  const std::string entry1 = "  First line, indented\nSecond line: love and LOVE\nlove again\n";
  const std::string range_error = " - must be in the range 1..18\n";
  // Unlike `range_error` this has no line end, because it is passed through Usage, which adds one
  // before the hint.
  const std::string number_form = " - must be a whole number, in decimal or $ and hexadecimal";
  // Status 0 means that something was printed, 1 that nothing matched and 2 that the line was
  // misused. The hexadecimal numbers follow the layout of the collection: 10..12 are plain entries
  // and 13..18 are Volumes 2..7, so $e = 14 is Volume 3, $f = 15 is Volume 4 and $12 = 18 is
  // Volume 7. The number 65537 is there because cut to 16 bits it would become 1 and print entry
  // 1. Seed 18446744073709551616 is 2^64, one more than the largest seed allowed.
  const std::vector<ShellCase> cases = {
      // Entries: own indentation, no trailing spaces, no empty lines around, UTF-8.
      {{"--entry", "1"}, entry1, "", 0},
      {{"--entry=+1"}, entry1, "", 0},
      {{"--entry", "$2"}, "Café au lait costs £2 ☺\n", "", 0},
      {{"--entry", "$12"}, "Volume 7 entry 1.\n", "", 0},
      {{"--entry", "$e"}, "Volume 3 entry 1.\n", "", 0},
      {{"--entry", "$f"}, "Volume 4 entry 1.\n", "", 0},  // f, the last hexadecimal digit
      {{"--entry", "19"}, "", "quillory: invalid entry number '19'" + range_error, 2},
      {{"--entry", "0"}, "", "quillory: invalid entry number '0'" + range_error, 2},
      {{"--entry", "-3"}, "", "quillory: invalid entry number '-3'" + range_error, 2},
      {{"--entry", "65537"}, "", "quillory: invalid entry number '65537'" + range_error, 2},
      // Past 64 bits the range is still what is wrong.
      {{"--entry", "99999999999999999999"},
       "",
       "quillory: invalid entry number '99999999999999999999'" + range_error,
       2},
      {{"--entry", "$FFFFFFFFFFFFFFFFFF"},
       "",
       "quillory: invalid entry number '$FFFFFFFFFFFFFFFFFF'" + range_error,
       2},
      {{"--entry", "-99999999999999999999"},
       "",
       "quillory: invalid entry number '-99999999999999999999'" + range_error,
       2},
      // One rule for every number: an optional sign, decimal or $ and hexadecimal digits,
      // and no spaces.
      {{"--entry", " 4"}, "", Usage("invalid entry number ' 4'" + number_form), 2},
      {{"--entry", "12 "}, "", Usage("invalid entry number '12 '" + number_form), 2},
      {{"--entry", "$"}, "", Usage("invalid entry number '$'" + number_form), 2},
      {{"--entry", "1e3"}, "", Usage("invalid entry number '1e3'" + number_form), 2},
      {{"--entry", "$-1"}, "", Usage("invalid entry number '$-1'" + number_form), 2},
      {{"--random", "--section", " 3"},
       "",
       Usage("invalid section ' 3' - must be in the range 1..10"),
       2},
      {{"--find", "Entry 12", "--section", "$A"}, "12: Entry 12\n", "", 0},
      {{"--random", "--seed", " 5"},
       "",
       Usage("invalid seed ' 5' - must be a whole number 0..18446744073709551615"),
       2},
      {{"--random", "--short", "--length", "9 "},
       "",
       Usage("invalid length '9 ' - must be in the range 1..1000000"),
       2},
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
      {{"--find", ""}, "", Usage("option '--find' needs a text to find"), 2},
      {{"--find", "--help"}, "", "", 1},  // the value is taken as it stands
      {{"--find", "love", "--section", "2"}, "", "", 1},
      // Whole entries, in order, between % lines.
      {{"--find", "love", "--full"}, entry1 + "%\nLOVE in capitals\n", "", 0},
      {{"--full", "--find", "capitals", "--section", "4"}, "LOVE in capitals\n", "", 0},
      {{"--find", "zebra", "--full"}, "", "", 1},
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
      {{"--section", "2"},
       "",
       Usage("option '--section' needs '--random', '--today' or '--find'"),
       2},
      {{"--full"}, "", Usage("option '--full' needs '--find' or '--favourites'"), 2},
      {{"--favourites", "--file", "x"},
       "",
       Usage("option '--file' does not go with '--favourites'"),
       2},
      {{"--random", "--favourites", "--file", "x"},
       "",
       Usage("option '--favourites' does not go with '--file'"),
       2},
      {{"--find", "x", "--favourites"},
       "",
       Usage("option '--favourites' does not go with '--find'"),
       2},
      {{"--favourites", "--seed", "1"},
       "",
       Usage("option '--seed' does not go with '--favourites'"),
       2},
      {{"--random", "--full"}, "", Usage("option '--full' does not go with '--random'"), 2},
      {{"--entry", "1", "--short"}, "", Usage("option '--short' does not go with '--entry'"), 2},
      {{"--find", "a", "--short", "--long"},
       "",
       Usage("options '--short' and '--long' cannot be used together"),
       2},
      {{"--today", "--long", "--long"}, "", Usage("option '--long' given twice"), 2},
      {{"--random", "--length", "10"},
       "",
       Usage("option '--length' needs '--short' or '--long'"),
       2},
      {{"--today", "--seed", "1"}, "", Usage("option '--seed' does not go with '--today'"), 2},
      {{"--sections", "--file", "x"},
       "",
       Usage("option '--file' does not go with '--sections'"),
       2},
      {{"--random", "--file", "x", "--section", "2"},
       "",
       Usage("option '--section' does not go with '--file'"),
       2},
      {{"--random", "--file="}, "", Usage("option '--file' needs a file name"), 2},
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
  ExpectShellCases(collection.data(), cases);
}

TEST(ShellCommandTest, HelpOrVersionFirstIgnoresTheRest) {
  const FixtureCorpus collection = Collection();
  // The expected texts come from runs with the one option alone, so this test shows that the extra
  // arguments change nothing; what the texts say is checked in the tests of --version and --help.
  const std::string help = RunShell(collection.data(), {"--help"}).out;
  const std::string version = RunShell(collection.data(), {"--version"}).out;
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"-h", "--version"}, help},
      {{"--help", "--bogus", "extra"}, help},
      {{"--version", "--colour", "-B"}, version},
      {{"--version", "--entry"}, version},
  };
  for (const auto& [arguments, out] : cases) {
    const Outcome outcome = RunShell(collection.data(), arguments);
    EXPECT_EQ(outcome.status, 0) << arguments.front();
    EXPECT_EQ(outcome.out, out) << arguments.front();
  }
  // Not first, they are options like any other.
  EXPECT_EQ(RunShell(collection.data(), {"--bogus", "--help"}).status, 2);
  // Here -B comes first, so --version no longer wins and the two clash, which is a misuse with
  // status 2.
  EXPECT_EQ(RunShell(collection.data(), {"-B", "--version"}).status, 2);
}

TEST(ShellCommandTest, VersionInTheGnuForm) {
  const FixtureCorpus collection = Collection();
  const Outcome outcome = RunShell(collection.data(), {"--version"});
  EXPECT_EQ(outcome.status, 0);
  // QUILLORY_VERSION must be a string literal macro, since it is joined to its neighbours when
  // compiled. The comparison stops after the licence name and leaves the rest of the text free.
  EXPECT_TRUE(outcome.out.starts_with("quillory " QUILLORY_VERSION "\n"
                                      "Copyright (C) 2026 The Quillory developers\n"
                                      "License MIT"))
      << outcome.out;
  // The size of the collection moved off the first line, not out of the text.
  EXPECT_NE(outcome.out.find(" 18 entries"), std::string::npos) << outcome.out;
}

TEST(ShellCommandTest, LengthFiltersCountCharactersAndLineEnds) {
  // Entry 1 prints as 23 + 27 + 11 = 61 characters with its three line ends; entry 4 as
  // 17. Entry 2 holds 23 code-page characters and a line end, 28 bytes in UTF-8.
  const FixtureCorpus collection = Collection();
  // The filter measures the whole entry, even where --find prints one line of it: entry 1 counts
  // as 61 although the line shown is shorter. --short includes its limit and --long does not, so
  // 61 keeps entry 1 as short and drops it as long, while 60 keeps it as long. For entry 2 the
  // limits 24 and 23 lie on either side of its 23 characters and a line end; counting its 28 bytes
  // would fail at 24.
  const std::vector<ShellCase> cases = {
      {{"--find", "love", "--short", "--length", "20"}, "4: LOVE in capitals\n", "", 0},
      {{"--find", "love", "--long", "--length", "20"}, "1: Second line: love and LOVE\n", "", 0},
      {{"--find", "love", "--short", "--length", "61"},
       "1: Second line: love and LOVE\n4: LOVE in capitals\n",
       "",
       0},
      {{"--find", "love", "--long", "--length", "60"}, "1: Second line: love and LOVE\n", "", 0},
      {{"--find", "love", "--long", "--length=61"},
       "",
       "quillory: no entry of more than 61 characters\n",
       1},
      // The default is 160, so every entry of the fixture is short.
      {{"--find", "love", "--long"}, "", "quillory: no entry of more than 160 characters\n", 1},
      {{"--find", "Nothing", "--short"}, "3: Nothing here?\n", "", 0},
      {{"--random", "--section", "2", "--short", "--length", "24"},
       "Café au lait costs £2 ☺\n",
       "",
       0},
      {{"--today", "--section", "2", "--short", "--length", "23"},
       "",
       "quillory: no entry of 23 characters or fewer in section 2\n",
       1},
      {{"--random", "--long", "--length", "60"},
       "  First line, indented\nSecond line: love and LOVE\nlove again\n",
       "",
       0},
  };
  ExpectShellCases(collection.data(), cases);

  // Only the one entry longer than 30 characters comes up, however many seeds.
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    const std::string seed_text = std::to_string(seed);
    const Outcome outcome =
        RunShell(collection.data(), {"--random", "--long", "--length", "30", "--seed", seed_text});
    EXPECT_EQ(outcome.out, "  First line, indented\nSecond line: love and LOVE\nlove again\n");
  }
}

// The time zone of TZ for one test, put back afterwards.
class ScopedTimeZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. tzset
  // then makes the C library take up the new zone. TZ belongs to the whole process, so nothing
  // else should be reading local time meanwhile.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    // A variable that was unset is removed again and not set to an empty text, because an empty TZ
    // is a setting of its own. The second tzset is needed so that the C library drops the test's
    // zone too.
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Holds no value when TZ was not set at all, which differs from holding an empty string.
  std::optional<std::string> saved_;
};

// Builds a moment from whole days since 1970 in UTC, whatever TZ says, so the zone under test
// affects the code being tested and not its input. The date must exist in the calendar, as it is
// not checked here.
std::chrono::system_clock::time_point Utc(int year, unsigned month, unsigned day, int hour,
                                          int minute) {
  const std::chrono::sys_days date{std::chrono::year(year) / std::chrono::month(month) /
                                   std::chrono::day(day)};
  return date + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

TEST(ShellCommandTest, TodayKeepsItsEntryForTheLocalDay) {
  // Ten hours ahead of UTC, with no time-zone files needed.
  const ScopedTimeZone zone("QST-10");
  // The sign in a POSIX TZ counts hours west of Greenwich, so -10 means ahead of UTC. Second 0 is
  // therefore 10:00 local on day 0, and local midnight follows 14 hours later, at second 50400,
  // where day 1 begins.
  EXPECT_EQ(LocalDayNumber(0), 0);
  EXPECT_EQ(LocalDayNumber(14 * 3600 - 1), 0);  // 23:59:59 local on 1 January 1970
  EXPECT_EQ(LocalDayNumber(14 * 3600), 1);

  const FixtureCorpus collection = Collection();
  // Passes the time in, so the picks do not depend on the clock of the machine. It checks the
  // status itself and returns just the printed text for comparison.
  auto today = [&](std::chrono::system_clock::time_point now) {
    const CommandLine command_line = ReadCommandLine(std::vector<std::string_view>{"--today"});
    Outcome outcome;
    outcome.status =
        RunShellCommand(command_line, collection.data(), now, outcome.out, outcome.err);
    EXPECT_EQ(outcome.status, 0);
    return outcome.out;
  };
  // 1 March 2026 local runs from 14:00 UTC on 28 February to 13:59 UTC on 1 March.
  const std::string first_of_march = today(Utc(2026, 2, 28, 14, 0));
  // The next two times lie inside the same local day, the second in its last minute. The two after
  // them are the first minute of the next day and the last minute of the day before; they must
  // differ because neighbouring days never share an entry in a collection of more than one.
  EXPECT_EQ(today(Utc(2026, 3, 1, 9, 30)), first_of_march);
  EXPECT_EQ(today(Utc(2026, 3, 1, 13, 59)), first_of_march);
  EXPECT_NE(today(Utc(2026, 3, 1, 14, 0)), first_of_march);
  EXPECT_NE(today(Utc(2026, 2, 28, 13, 59)), first_of_march);

  // Every entry once over 18 days, so no two days running show the same.
  std::set<std::string> shown;
  // The zone has no summer time, so each step of 24 hours lands at 10:00 local on the next day.
  // Counting texts instead of entry numbers works because no two entries of the fixture print
  // alike.
  for (int d = 0; d < 18; ++d) shown.insert(today(Utc(2026, 3, 1, 0, 0) + std::chrono::days(d)));
  EXPECT_EQ(shown.size(), 18u);
}

TEST(ShellCommandTest, DayPickGoesRoundEveryIndexOnce) {
  for (const std::size_t count :
       // Past 65536 candidates (a large cookie file) the days follow another permutation.
       {std::size_t{1}, std::size_t{2}, std::size_t{43}, std::size_t{5049}, std::size_t{65539}}) {
    // Collects the picks of `count` days in a row. The start at day 20000 need not be a multiple
    // of `count`: for 43 it leaves a remainder of 5, so the window covers a full round without
    // beginning at one.
    std::set<std::size_t> seen;
    for (std::int64_t day = 20000; day < 20000 + static_cast<std::int64_t>(count); ++day) {
      seen.insert(DayPick(day, count));
      // A single candidate is picked every day, so the rule that neighbouring days differ can hold
      // only from two upwards. On the last day of the loop, day + 1 lies outside the window, which
      // checks the step into the following days as well.
      if (count > 1) {
        EXPECT_NE(DayPick(day, count), DayPick(day + 1, count)) << day;
      }
    }
    // As many different picks as there are candidates, with the largest below `count`, means that
    // each index from 0 to count - 1 came up exactly once.
    EXPECT_EQ(seen.size(), count);
    EXPECT_LT(*seen.rbegin(), count);
    // Days before 1970 continue the same round backwards: with 43 candidates day -1 picks as day
    // 42 does. A plain % on a negative day would give -1, which is no index.
    EXPECT_EQ(DayPick(-1, count), DayPick(static_cast<std::int64_t>(count) - 1, count));
  }
}

TEST(ShellCommandTest, WithoutShellOptionsTheCommandLineIsTheReaders) {
  // kNone also covers lines with an unknown option such as --colour, which are left to the reader.
  // Next to a shell option the same kind of word is a misuse, as in the --colour=red case above.
  // RunShell cannot serve here, since it expects a command other than kNone.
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
    EXPECT_TRUE(outcome.out.ends_with("\nReport bugs to: maintainers@quillory.invalid\n"))
        << outcome.out;
    // The list holds more than options: "1..18" must be the range of the collection that was
    // passed in, and "man quillory" the pointer to the manual page.
    for (std::string_view option :
         {"-h, --help", "--version", "--entry N", "--random", "--today", "--find TEXT", "--full",
          "--sections", "--section S", "--seed K", "--short", "--long", "--length N", "--file FILE",
          "1..18", "man quillory"}) {
      EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos);
    std::size_t start = 0;
    // Measures each line without its line end, in bytes, and allows at most 79. Text after the
    // last line end would not be visited, but the ends_with check above makes sure that there is
    // none.
    for (std::size_t end; (end = outcome.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_LE(end - start, 79u) << outcome.out.substr(start, end - start);
    }
  }
}

TEST(ShellCommandTest, EveryOptionRowThatTakesAValueOrRefinesReadsIt) {
  for (const ShellOption& option : ShellOptions()) {
    // A row that takes a value, or that has no command of its own, has an effect only through its
    // `read` function. Rows that merely choose a command may leave it null.
    if (!option.value.empty() || option.command == ShellCommand::kNone) {
      EXPECT_NE(option.read, nullptr) << option.name;
    }
  }
}

TEST(ShellCommandTest, HelpListsEachOptionRowOnALineOfItsOwn) {
  // Every row of the option table is a line of --help: its names and value, then the first
  // words of its help line; a refining option names the commands it goes with unless its
  // help says what it goes with itself.
  const FixtureCorpus collection = Collection();
  const std::string help = RunShell(collection.data(), {"--help"}).out;
  for (const ShellOption& option : ShellOptions()) {
    // The line end and two spaces tie the search to the start of a row, so a mention of the option
    // inside another line does not count. The space added in the search below ends the name or
    // value, so that a longer one beginning the same way does not match.
    std::string head = "\n  ";
    if (!option.short_name.empty()) head += std::string(option.short_name) + ", ";
    head += std::string(option.name);
    if (!option.value.empty()) head += " " + std::string(option.value);
    const std::size_t at = help.find(head + " ");
    ASSERT_NE(at, std::string::npos) << head;
    // `at` is the position of the line end before the row, so the row starts one further on. With
    // `at` at 10 and the next line end at 40, the length is 40 - 10 - 1 = 29, which takes in
    // positions 11 to 39.
    const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
    const std::string_view first_word = option.help.substr(0, option.help.find(' '));
    EXPECT_NE(line.find(first_word), std::string::npos) << line;
    // A row with a command in either field is exempt from the check below, and so is one whose own
    // help begins with "with ", as it already says what it goes with.
    const bool refines_only =
        option.command == ShellCommand::kNone && option.alone == ShellCommand::kNone;
    if (refines_only && !option.help.starts_with("with ")) {
      EXPECT_NE(line.find(" with --"), std::string::npos) << line;
    }
  }
}

// The reader's marks file in a folder of its own, as XDG_DATA_HOME places it, for the
// duration of a test.
class MarksHome {
 public:
  explicit MarksHome(const std::string& marks) {
    // mkdtemp writes the name it chose over the six X's, so the pattern has to be a string of its
    // own that can be changed.
    std::string pattern = (std::filesystem::temp_directory_path() / "favourites-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "quillory");
    // An empty text leaves the folder without a marks file, which is how a test asks for a reader
    // that has marked nothing. Otherwise the temporary stream is closed at the end of the
    // statement, so the marks are on disk before a command reads them.
    if (!marks.empty()) std::ofstream(root_ / "quillory" / "marks") << marks;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied into a string before setenv is called, for the pointer from getenv may
    // not survive that call.
    saved_ = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  // Points XDG_DATA_HOME back to where it was, or removes it if it was not set, and then deletes
  // the folder with all it holds.
  ~MarksHome() {
    saved_ ? ::setenv("XDG_DATA_HOME", saved_->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root_);
  }

 private:
  std::filesystem::path root_;
  std::optional<std::string> saved_;
};

TEST(ShellCommandTest, FavouritesPrintAndPickTheMarkedEntries) {
  // Entries 4 and 1 marked, 4 under the number 9 it had in another edition, and a text the
  // collection no longer holds.
  const FixtureCorpus collection = Collection();
  CorpusState corpus = collection.State();
  Marks marks;
  // MarkOfEntry works on the entry loaded last, so each LoadEntry must come directly before its
  // mark. The 9 passed next is just the number written into the mark; the text is that of entry 4,
  // and the expected output shows that the text decides.
  LoadEntry(corpus, 4);
  marks.marked.push_back(MarkOfEntry(corpus, 9));
  LoadEntry(corpus, 1);
  marks.marked.push_back(MarkOfEntry(corpus, 1));
  // Number 2 is a real entry of the collection, yet this mark must not stand for it, as the text
  // differs. The case below with --section 2 depends on this and finds no marked entries.
  marks.marked.push_back(Mark{0x1234, 2, "a text gone"});
  const MarksHome home(FormatMarks(marks));
  const std::string entry1 = "  First line, indented\nSecond line: love and LOVE\nlove again\n";
  // The marks were added as 4 and then 1, but printing follows the order of the collection. With
  // --long and 20, entry 1 with its 61 characters stays and entry 4 with 17 drops out, so --random
  // has a single choice.
  ExpectShellCases(
      collection.data(),
      std::vector<ShellCase>{
          {{"--favourites"}, "1:   First line, indented\n4: LOVE in capitals\n", "", 0},
          {{"--favourites", "--full"}, entry1 + "%\nLOVE in capitals\n", "", 0},
          {{"--today", "--favourites", "--section", "4"}, "LOVE in capitals\n", "", 0},
          {{"--random", "--favourites", "--section", "2"},
           "",
           "quillory: no marked entries in section 2\n",
           1},
          {{"--random", "--favourites", "--long", "--length", "20"}, entry1, "", 0},
      });
  // --random and --today pick among the marked entries only, both of them in time.
  std::set<std::string> picked;
  // Both marked entries must come up within these 40 seeds. An unmarked entry would add a third
  // text to the set, and a failed run would add an empty one.
  for (int seed = 0; seed < 40; ++seed) {
    const std::string seed_text = std::to_string(seed);
    picked.insert(
        RunShell(collection.data(), {"--random", "--favourites", "--seed", seed_text}).out);
  }
  EXPECT_EQ(picked, (std::set<std::string>{entry1, "LOVE in capitals\n"}));
}

TEST(ShellCommandTest, FavouritesWithoutMarksOrWithADamagedFile) {
  const FixtureCorpus collection = Collection();
  {
    // Having no marks file is no error: the status is 1, as for a search that finds nothing. The
    // block puts the environment back before the second folder is set up.
    const MarksHome none("");
    ExpectShellCases(collection.data(),
                     std::vector<ShellCase>{
                         {{"--favourites"}, "", "quillory: no marked entries\n", 1},
                         {{"--today", "--favourites"}, "", "quillory: no marked entries\n", 1}});
  }
  // A file that exists but cannot be read as marks gives status 2, so a script can tell it from
  // having no marks.
  const MarksHome damaged("not marks\n");
  const Outcome outcome = RunShell(collection.data(), {"--favourites"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("is damaged (the reader moves it aside)"), std::string::npos)
      << outcome.err;
}

TEST(ShellCommandTest, RandomPicksEveryEntryOfItsRangeAndRepeatsForASeed) {
  const FixtureCorpus collection = Collection();
  CorpusState corpus = collection.State();
  // One slot more than there are entries lets the index be the entry number. Slot 0 stays empty,
  // which is why the search at the end of this test starts one further on: an empty output would
  // otherwise be found there.
  std::vector<std::string> texts(19);
  for (std::uint16_t n = 1; n <= 18; ++n) {
    LoadEntry(corpus, n);
    texts[n] = EntryText(corpus);
  }

  // Over many seeds every entry of section 10 (10..18) comes up, and nothing else.
  std::set<std::uint16_t> picked;
  // Both bounds belong to the range, as the expected set holds 10 and 18 and the call with 7 and 7
  // returns 7.
  for (std::uint64_t seed = 0; seed < 300; ++seed) picked.insert(PickEntry(seed, 10, 18));
  EXPECT_EQ(picked, (std::set<std::uint16_t>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(PickEntry(99, 7, 7), 7);

  // The printed entry is the picked one, and a seed always gives the same pick.
  for (std::string_view seed : {"0", "1", "12345", "18446744073709551615"}) {
    // The two runs give the same options in another order and in both forms, with a space and with
    // =, so the pick may depend on nothing but the seed and the section. The last seed is the
    // largest that 64 bits hold.
    const Outcome first = RunShell(collection.data(), {"--random", "--seed", seed, "--section=10"});
    const std::string seed_option = "--seed=" + std::string(seed);
    const Outcome again = RunShell(collection.data(), {seed_option, "--random", "--section", "10"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, again.out);
    // Compares the command with a direct call of PickEntry, which ties --section 10 to the range
    // 10..18 and the seed as typed to the number used.
    EXPECT_EQ(first.out, texts[PickEntry(std::stoull(std::string(seed)), 10, 18)]) << seed;
  }

  // From the clock: still one whole entry of the range.
  const Outcome clock = RunShell(collection.data(), {"--random", "--section", "4"});
  // Section 4 holds entry 4 alone, so the result is known although the seed is not.
  EXPECT_EQ(clock.status, 0);
  EXPECT_EQ(clock.out, texts[4]);
  const Outcome any = RunShell(collection.data(), {"--random"});
  EXPECT_NE(std::find(texts.begin() + 1, texts.end(), any.out), texts.end()) << any.out;
}

}  // namespace
}  // namespace quillory

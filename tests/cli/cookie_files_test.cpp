#include "cli/cookie_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "support/fixture_corpus.h"

namespace quillory {
namespace {

TEST(CookieFilesTest, ALineEndIsLfOrCrLfInPrintAndCount) {
  struct Case {
    std::string_view text;
    std::string_view printed;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"abc\nde\n", "abc\nde\n", 7},
      {"abc\r\nde\r\n", "abc\nde\n", 7},
      {"no end", "no end\n", 7},
      {"cr at the end\r", "cr at the end\n", 14},
      {"a lone\rcr\r\n", "a lone\rcr\n", 10},   // a CR before no LF is a character
      {"café\r\n", "café\n", 5},                // UTF-8: code points
      {"caf\xe9\r\n", "caf\xe9\n", 5},          // Latin-1: bytes
      {"ø caf\xe9\n", "ø caf\xe9\n", 8},        // not UTF-8 throughout: bytes
      {"\xc0\xaf\n", "\xc0\xaf\n", 3},          // an overlong form is no UTF-8
      {"\xed\xa0\x80\n", "\xed\xa0\x80\n", 4},  // nor is a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintedCookie(c.text), c.printed) << c.text;
    EXPECT_EQ(CookieLength(c.text), c.length) << c.text;
  }
}

TEST(CookieFilesTest, FindsWithinALineWhateverTheCaseOfAToZ) {
  const std::string long_text(300, 'x');
  const std::string long_line = "y" + long_text + "\n";
  struct Case {
    std::string_view pattern;
    std::string_view text;
    std::size_t at;
  };
  constexpr std::size_t kNone = std::string_view::npos;
  const std::vector<Case> cases = {
      {"love", "Is LOVE blind?\n", 3},
      {"LoVe", "lovelace\n", 0},
      {"café", "CAFé\n", 0},            // é is no a..z: its bytes match only themselves
      {"caf\xc9", "caf\xe9\n", kNone},  // Latin-1 É and é are two characters
      {"d, a", "blind,\na\n", kNone},   // no match across a line end
      {"d\na", "blind\na\n", kNone},
      {"d\r", "blind\r\nx\n", kNone},  // the CR of a CR LF is no part of the line
      {"d\rx", "blind\rx\n", 4},       // a lone CR is
      // Past sixteen places the places are sifted sixteen at a time, by their first and
      // last characters; "Lice" passes that sieve and is no match.
      {"lace", "Sixteen spots before LOVELACE, then more words to fill the line\n", 25},
      {"LACE", "Lice in a block, and then the lace comes after sixteen\n", 30},
      // 55 places: the last group of sixteen overlaps the one before it.
      {"tail", "A line long enough for groups of sixteen ends in its TAIL\n", 53},
      {"aa", "baab\n", 1},
      {"abcab", "abcaabcab\n", 4},
      {"x", "y\n", kNone},
      {long_text, long_line, 1},  // longer than the collection's 255
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CookieSearch(c.pattern).FindIn(c.text), c.at) << c.pattern << " in " << c.text;
  }
}

TEST(CookieFilesTest, ShowsControlCharactersAsLessDoes) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  const std::vector<Case> cases = {
      {"plain\ttext\n", "plain\ttext\n"},
      {"\x1b]2;title\a\x1b[8mhidden\x1b[0m\n", "^[]2;title^G^[[8mhidden^[[0m\n"},
      {std::string_view("nul \0 del \x7f cr \r end", 20), "nul ^@ del ^? cr ^M end"},
      // C1 controls: CSI as UTF-8 and as a byte of its own; other characters pass.
      {"\xc2\x9b"
       "8m \x9b"
       "8m",
       "<U+009B>8m <9B>8m"},
      {"café caf\xe9 — \xc2\xa0", "café caf\xe9 — \xc2\xa0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowControls(c.text), c.shown) << c.text;
  }
}

// Files for one test in a folder of their own, removed afterwards.
class CookieFilesRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "cookies-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string File(const std::string& name, std::string_view contents) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  std::string Folder() const { return folder_.string(); }
  // The texts of `contents` as a walk of a file holding them hands them on.
  std::vector<std::string> Split(const std::string& contents) {
    std::vector<std::string> texts;
    const std::vector<std::string> paths = {File("split", contents)};
    const std::string error = WalkCookieFiles(
        paths, [&](std::uint32_t, std::string_view text) { texts.emplace_back(text); });
    if (!error.empty()) texts.push_back("error: " + error);
    return texts;
  }

 private:
  std::filesystem::path folder_;
};

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

Outcome RunShell(const std::vector<std::string>& arguments) {
  const test::FixtureCorpus collection = test::FixtureCorpus::Simple({
      {"Entry 1 of the collection, love"},
      {"Entry 2"},
      {"Entry 3"},
      {"Entry 4"},
      {"Entry 5"},
      {"Entry 6"},
      {"Entry 7"},
      {"Entry 8"},
      {"Entry 9"},
      {"Entry 10"},
  });
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  Outcome outcome;
  outcome.status =
      RunShellCommand(ReadCommandLine(views), collection.data(), outcome.out, outcome.err);
  return outcome;
}

TEST_F(CookieFilesRunTest, SplitsTextsAtPercentLines) {
  struct Case {
    std::string contents;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"One.\n%\nTwo,\n  indented.\n%\n", {"One.\n", "Two,\n  indented.\n"}},
      // A leading %, an empty text and blank lines between % lines are no texts; the last
      // text needs no % or line end after it.
      {"%\n%\n \n\n%\nOnly one\n", {"Only one\n"}},
      {"No end", {"No end"}},
      // CR LF files: "%" CR separates, also as the last line without its LF.
      {"A\r\n%\r\nB\r\n%\r", {"A\r\n", "B\r\n"}},
      // Only a line of "%" alone separates; Latin-1 and UTF-8 bytes stay as they are.
      {"50% off\n %\n%%\n%\rx\ncaf\xe9\n%\ncafé\n", {"50% off\n %\n%%\n%\rx\ncaf\xe9\n", "café\n"}},
      {"%\n%\n", {"error: cannot read " + Folder() + "/split: no texts in it"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.contents), c.texts) << c.contents;
  }
}

// The file is read a piece at a time (128 KiB): a text or a "%" line across the border of
// two pieces is read as one.
TEST_F(CookieFilesRunTest, TextsAndPercentLinesAcrossThePiecesOfTheFile) {
  constexpr std::size_t kPiece = std::size_t{128} << 10;
  for (const std::string separator : {"%\n", "%\r\n"}) {
    for (std::size_t before = kPiece - 4; before <= kPiece + 1; ++before) {
      const std::string first = std::string(before - 1, 'a') + "\n";
      const std::string contents = first + separator + "b\n%\n" + first + "%";
      EXPECT_EQ(Split(contents), (std::vector<std::string>{first, "b\n", first}))
          << before << " bytes before " << (separator.size() == 2 ? "% LF" : "% CR LF");
    }
  }
}

TEST_F(CookieFilesRunTest, TheFilesTextsReplaceTheCollection) {
  const std::string first = File("first", "Love is blind.\n%\nA long one,\nabout LOVE,\n%\n");
  const std::string second = File("second", "caf\xe9 love\n");
  const std::vector<std::string> both = {"--file", first, "--file=" + second};
  auto with_files = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), both.begin(), both.end());
    return RunShell(arguments);
  };

  // Numbered across the files in their order, bytes passed through.
  EXPECT_EQ(with_files({"--entry", "2"}).out, "A long one,\nabout LOVE,\n");
  EXPECT_EQ(with_files({"--entry", "3"}).out, "caf\xe9 love\n");
  const Outcome past = with_files({"--entry", "4"});
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(past.err, "quillory: invalid entry number '4' - must be in the range 1..3\n");

  // --find: no entry of the collection, the files' numbers, the same matching rule.
  Outcome found = with_files({"--find", "love"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out, "1: Love is blind.\n2: about LOVE,\n3: caf\xe9 love\n");
  found = with_files({"--find", "love", "--full", "--short", "--length", "15"});
  EXPECT_EQ(found.out, "Love is blind.\n%\ncaf\xe9 love\n");
  EXPECT_EQ(with_files({"--find", "blind, a"}).status, 1);  // no match across a line end

  // --random and --today pick among the files' texts only.
  for (const std::string seed : {"0", "1", "2", "3", "4", "5"}) {
    const std::string out =
        with_files({"--random", "--long", "--length", "15", "--seed", seed}).out;
    EXPECT_EQ(out, "A long one,\nabout LOVE,\n");
  }
  EXPECT_NE(with_files({"--today"}).out.find('\n'), std::string::npos);
  const Outcome none = with_files({"--today", "--long", "--length", "100"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "quillory: no text of more than 100 characters in the files given\n");
}

// --random chooses while it reads: over many seeds every text comes about as often.
TEST_F(CookieFilesRunTest, RandomPicksEveryTextAboutAsOften) {
  const std::string file = File("five", "1\n%\n2\n%\n3\n%\n4\n%\n5\n");
  std::map<std::string, int> picks;
  for (int seed = 0; seed < 2000; ++seed) {
    const std::string out =
        RunShell({"--random", "--seed", std::to_string(seed), "--file", file}).out;
    ++picks[out];
    EXPECT_EQ(out, RunShell({"--random", "--seed", std::to_string(seed), "--file", file}).out);
  }
  ASSERT_EQ(picks.size(), 5u);
  for (const auto& [text, count] : picks) {
    // 400 expected; 300..500 is more than 5 standard deviations either way.
    EXPECT_GT(count, 300) << text;
    EXPECT_LT(count, 500) << text;
  }
}

TEST_F(CookieFilesRunTest, ACrBeforeLfIsPartOfTheLineEndInEveryCommand) {
  const std::string lf = "Love is blind.\n%\nA long one,\n  about LOVE,\nends here\n%\nlast\n";
  std::string crlf;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string lf_file = File("lf", lf);
  const std::string crlf_file = File("crlf", crlf);
  const std::vector<std::vector<std::string>> commands = {
      {"--entry", "2"},
      {"--find", "love"},
      {"--find", "love", "--full"},
      {"--find", "here"},  // the last word of a line: its CR is no part of it
      // The texts have 15, 36 and 5 characters, each line end counted once.
      {"--random", "--long", "--length", "15", "--seed", "1"},
      {"--find", "o", "--short", "--length", "36"},
      {"--today", "--short", "--length", "5"},
  };
  for (std::vector<std::string> command : commands) {
    std::vector<std::string> with_lf = command;
    with_lf.insert(with_lf.end(), {"--file", lf_file});
    command.insert(command.end(), {"--file", crlf_file});
    const Outcome from_lf = RunShell(with_lf);
    const Outcome from_crlf = RunShell(command);
    EXPECT_EQ(from_crlf.out, from_lf.out) << command[0] << " " << command[1];
    EXPECT_EQ(from_crlf.status, from_lf.status) << command[0] << " " << command[1];
    EXPECT_EQ(from_crlf.out.find('\r'), std::string::npos) << command[0] << " " << command[1];
  }
  // What the CR LF file gives is the LF file's text, not merely the same as another run.
  EXPECT_EQ(RunShell({"--find", "here", "--file", crlf_file}).out, "2: ends here\n");
  EXPECT_EQ(RunShell({"--random", "--long", "--length", "15", "--file", crlf_file}).out,
            "A long one,\n  about LOVE,\nends here\n");
  EXPECT_EQ(RunShell({"--find", "o", "--short", "--length", "36", "--file", crlf_file}).out,
            "1: Love is blind.\n2: A long one,\n");
}

TEST_F(CookieFilesRunTest, TheFilesMayHoldSoMuchInAllAndNoMore) {
  const std::string texts = "one\n%\ntwo\n";  // 10 bytes
  const std::string first = File("first", texts);
  const std::string second = File("second", texts);
  auto walk = [](std::vector<std::string> paths, std::size_t limit) {
    return WalkCookieFiles(
        paths, [](std::uint32_t, std::string_view) {}, limit);
  };
  EXPECT_EQ(walk({first, second}, 20), "");
  EXPECT_EQ(walk({first, second}, 19), second + ": too large (more than 0 MiB of texts in all)");
  EXPECT_EQ(walk({first}, 9), first + ": too large (more than 0 MiB of texts in all)");

  // A pipe, whose size nothing tells before it is read.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], texts.data(), texts.size()), 10);
  ::close(fds[1]);
  const std::string pipe = "/dev/fd/" + std::to_string(fds[0]);
  EXPECT_EQ(walk({pipe}, 9), pipe + ": too large (more than 0 MiB of texts in all)");
  ::close(fds[0]);
}

TEST_F(CookieFilesRunTest, AFileThatCannotServeIsReportedByName) {
  const std::string good = File("good", "A text.\n");
  const std::string missing = Folder() + "/missing";
  const std::string empty = File("empty", "");
  const std::string separators = File("separators", "%\n\n%\n");
  const std::string binary =
      File("cookies.dat", std::string("\0\0\0\2\0\0\0\1\0\0\0\10%\0\0\0A text.\n", 21));
  // A NUL byte in the second piece read, among the text's own bytes.
  std::string late(std::size_t{129} << 10, 'a');
  late[(std::size_t{128} << 10) + 70] = '\0';
  const std::string late_binary = File("late", late);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {missing, "No such file or directory"},
      {Folder(), "Is a directory"},
      {empty, "no texts in it"},
      {separators, "no texts in it"},
      // strfile's index beside every fortune file: binary numbers, NUL bytes among them.
      {binary, "not a text file"},
      {late_binary, "not a text file"},
  };
  for (const auto& [path, reason] : cases) {
    for (const std::string command : {"--random", "--today", "--entry=1", "--find=text"}) {
      const Outcome outcome = RunShell({command, "--file", good, "--file", path});
      EXPECT_EQ(outcome.status, 2) << command << " " << path;
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, "quillory: cannot read " + path + ": " + reason + "\n");
    }
  }
}

}  // namespace
}  // namespace quillory

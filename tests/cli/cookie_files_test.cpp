#include "cli/cookie_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "support/fixture_corpus.h"

namespace quillory {
namespace {

TEST(CookieFilesTest, SplitsTextsAtPercentLines) {
  struct Case {
    std::string_view contents;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"One.\n%\nTwo,\n  indented.\n%\n", {"One.\n", "Two,\n  indented.\n"}},
      // A leading %, an empty text and blank lines between % lines are no texts; the last
      // text needs no % or line end after it.
      {"%\n%\n \n\n%\nOnly one\n", {"Only one\n"}},
      {"No end", {"No end\n"}},
      // CR LF files: "%\r" separates, the texts keep their bytes.
      {"A\r\n%\r\nB\r\n", {"A\r\n", "B\r\n"}},
      // Only a line of "%" alone separates; Latin-1 and UTF-8 bytes stay as they are.
      {"50% off\n %\n%%\ncaf\xe9\n%\ncafé\n", {"50% off\n %\n%%\ncaf\xe9\n", "café\n"}},
      {"", {}},
      {"%\n\n%\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCookies(c.contents), c.texts) << c.contents;
  }
}

TEST(CookieFilesTest, CountsCharactersAsTheFileSpellsThem) {
  EXPECT_EQ(CookieLength("abc\nde\n"), 7u);
  EXPECT_EQ(CookieLength("café\n"), 5u);       // UTF-8: code points
  EXPECT_EQ(CookieLength("caf\xe9\n"), 5u);    // Latin-1: bytes
  EXPECT_EQ(CookieLength("ø caf\xe9\n"), 8u);  // not UTF-8 throughout: bytes
  EXPECT_EQ(CookieLength("\xc0\xaf\n"), 3u);   // an overlong form is no UTF-8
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

TEST_F(CookieFilesRunTest, AFileThatCannotServeIsReportedByName) {
  const std::string good = File("good", "A text.\n");
  const std::string missing = Folder() + "/missing";
  const std::string empty = File("empty", "");
  const std::string separators = File("separators", "%\n\n%\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {missing, "No such file or directory"},
      {Folder(), "Is a directory"},
      {empty, "no texts in it"},
      {separators, "no texts in it"},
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

// P and T: the output block, the printer, and files created, appended to and refused.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/fixture_corpus.h"
#include "support/program_driver.h"
#include "support/screen_expect.h"

namespace quillory::test {
namespace {

using namespace ::quillory::keys;

// Entry 2 of this collection has an empty line inside it and a TAB-free text.
FixtureCorpus TestCorpus() {
  std::vector<std::vector<std::string>> entries(10, std::vector<std::string>{"filler"});
  entries[1] = {"First line", "", "  -- Somebody"};
  return FixtureCorpus::Simple(entries);
}

const std::string kEntryTwoBlock =
    "\r\n\r\n"
    "        \r\n"
    "        First line\r\n"
    "        \r\n"
    "          -- Somebody\r\n"
    "        \r\n";

// A program on the test collection showing entry 2.
struct OnEntryTwo {
  FixtureCorpus corpus = TestCorpus();
  ProgramDriver d{DisplayKind::kColour, {}, &corpus.data()};
  OnEntryTwo() { d.platform.Key(kEsc).Extended(kDown); }
  std::string file(const std::string& name) { return d.platform.ReadFileBytes(name); }
  bool exists(const std::string& name) {
    return std::filesystem::exists(d.platform.folder() / name);
  }
};

TEST(OutputBlock, TwoEmptyLinesThenEachLineAfterEightSpaces) {
  FixtureCorpus corpus = TestCorpus();
  CorpusState state = corpus.State();
  LoadEntry(state, 2);
  ASSERT_EQ(state.LineCount, 5);
  EXPECT_EQ(OutputBlock(state), kEntryTwoBlock);
}

TEST(SendToFile, CreatesANewFileWithTheBlock) {
  OnEntryTwo t;
  t.d.platform.Type("T").Type("out.txt").Key(kEnter);
  t.d.Run();
  EXPECT_EQ(t.file("out.txt"), kEntryTwoBlock);
  EXPECT_EQ(t.d.program.output.OutputFileName, "out.txt");
  // Row 25 is the status bar again.
  EXPECT_TRUE(TextAt(t.d.screen(), 1, 25, "Num: 2"));
}

struct AppendCase {
  const char* name;
  std::vector<std::pair<bool, std::uint8_t>> answer;  // (extended, code) keys at the question
  bool appended;
};

class AppendQuestion : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendQuestion, OnlyEnterYAppendAndOnlyEscNLeaveTheFileAlone) {
  OnEntryTwo t;
  t.d.platform.Type("T").Type("out.txt").Key(kEnter);
  // The same name again: the previous name is offered, Enter accepts it.
  t.d.platform.Type("T").Key(kEnter);
  Screen at_question;
  int reads = 0;
  const int question_read = 1 + 1 + 1 + 7 + 1 + 1 + 1 + 1;  // Esc, Down, T, name, Enter, T, Enter
  t.d.platform.on_read_key = [&](const Screen& s) {
    if (++reads == question_read) at_question = s;
  };
  for (auto [extended, code] : GetParam().answer) {
    if (extended) {
      t.d.platform.Extended(code);
    } else {
      t.d.platform.Key(code);
    }
  }
  t.d.Run();
  EXPECT_TRUE(TextAt(at_question, 25, 25, "Append to existing file? (Y/N) Y"));
  EXPECT_TRUE(AreaAttrIs(at_question, 25, 25, 56, 25, 0x07));
  EXPECT_EQ(at_question.cursor.column, 56);
  EXPECT_EQ(at_question.cursor.row, 25);
  EXPECT_TRUE(at_question.cursor.visible());

  EXPECT_EQ(t.file("out.txt"),
            GetParam().appended ? kEntryTwoBlock + kEntryTwoBlock : kEntryTwoBlock);
  EXPECT_FALSE(t.d.screen().cursor.visible());
  EXPECT_TRUE(TextAt(t.d.screen(), 1, 25, "Num: 2"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AppendQuestion,
    ::testing::Values(
        AppendCase{"Enter", {{false, kEnter}}, true}, AppendCase{"Y", {{false, 'Y'}}, true},
        AppendCase{"LowerY", {{false, 'y'}}, true}, AppendCase{"N", {{false, 'N'}}, false},
        AppendCase{"LowerN", {{false, 'n'}}, false}, AppendCase{"Esc", {{false, kEsc}}, false},
        AppendCase{"OtherKeysIgnored", {{false, 'x'}, {false, ' '}, {false, 'y'}}, true},
        // Shift+F6 gives scan code 89, the code of "Y"; it is no answer.
        AppendCase{"ExtendedYIgnored", {{true, 89}, {false, 'n'}}, false},
        AppendCase{"ExtendedNIgnored", {{true, 78}, {false, 'Y'}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendToFile, EscAtTheNamePromptKeepsTheOldName) {
  OnEntryTwo t;
  t.d.platform.Type("T").Type("first.txt").Key(kEnter);
  t.d.platform.Type("T").Type("second.txt").Key(kEsc);
  t.d.Run();
  EXPECT_EQ(t.d.program.output.OutputFileName, "first.txt");
  EXPECT_FALSE(t.exists("second.txt"));
  EXPECT_TRUE(TextAt(t.d.screen(), 1, 25, "Num: 2"));
}

TEST(SendToFile, ReportsANameThatCannotBeCreated) {
  const std::vector<std::string> names = {"no-such-folder/out.txt", ""};
  for (const std::string& name : names) {
    OnEntryTwo t;
    t.d.platform.Type("T").Type(name).Key(kEnter).Key(kEnter).Extended(kEsc);
    t.d.Run();
    const std::string shown = "Cannot create " + name + ".  Press Esc.";
    EXPECT_TRUE(TextAt(t.d.screen(), 1 + (80 - static_cast<int>(shown.size())) / 2, 25, shown));
    EXPECT_TRUE(std::filesystem::is_empty(t.d.platform.folder())) << name;
  }
}

TEST(SendToFile, AFolderIsNoFileToAppendTo) {
  OnEntryTwo t;
  std::filesystem::create_directory(t.d.platform.folder() / "notes");
  t.d.platform.Type("T").Type("notes").Key(kEnter);
  t.d.Run();
  EXPECT_TRUE(TextAt(t.d.screen(), 25, 25, "Cannot create notes.  Press Esc."));
}

TEST(SendToFile, AnExistingFileThatCannotBeAppendedToStaysAsItWas) {
  // The running test program can be read but not opened for writing (even by root), so
  // the open for appending fails and the first write reports it.
  const auto size = std::filesystem::file_size("/proc/self/exe");
  OnEntryTwo t;
  t.d.platform.Type("T").Type("/proc/self/exe").Key(kEnter).Type("Y");
  t.d.Run();
  EXPECT_TRUE(TextAt(t.d.screen(), 26, 25, "File write error.  Press Esc."));
  EXPECT_EQ(std::filesystem::file_size("/proc/self/exe"), size);
}

TEST(SendToFile, AFileThatTakesNoDataGivesAWriteError) {
  OnEntryTwo t;
  // /dev/full exists, so the question comes first.
  t.d.platform.Type("T").Type("/dev/full").Key(kEnter).Type("Y");
  t.d.Run();
  EXPECT_TRUE(TextAt(t.d.screen(), 26, 25, "File write error.  Press Esc."));
  EXPECT_TRUE(AreaAttrIs(t.d.screen(), 26, 25, 54, 25, 0x0F));
}

TEST(SendToFile, TheBlockGoesOutInOneWrite) {
  // One write on the O_APPEND descriptor: another program's lines cannot land inside it.
  OnEntryTwo t;
  t.d.platform.Type("T").Type("out.txt").Key(kEnter);
  t.d.platform.Type("T").Key(kEnter).Type("Y");
  t.d.Run();
  EXPECT_EQ(t.file("out.txt"), kEntryTwoBlock + kEntryTwoBlock);
  EXPECT_EQ(t.d.platform.file_writes,
            (std::vector<std::size_t>{kEntryTwoBlock.size(), kEntryTwoBlock.size()}));
}

// Runs T to `name` (answering Y when it exists) under a file-size limit of `size_limit`
// bytes (0: none), as a full disk cuts a write short.
void SendUnderLimit(OnEntryTwo& t, const std::string& name, rlim_t size_limit) {
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  if (size_limit > 0) {
    struct rlimit small = saved;
    small.rlim_cur = size_limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  t.d.platform.Type("T").Type(name).Key(kEnter).Type("Y").Extended(kEsc);
  t.d.Run();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
}

TEST(SendToFile, AFailureRemovesAFileItMadeAndLeavesOneThatWasThere) {
  struct Case {
    const char* what;
    bool existed;  // the file holds "old\n" before T
    rlim_t size_limit;
    bool close_fails;
    bool kept;
    std::string contents;  // when kept
  };
  const std::vector<Case> cases = {
      // A short write goes on, then fails at the limit, after the part that fitted.
      {"new, cut short", false, 20, false, false, ""},
      {"new, the close fails", false, 0, true, false, ""},
      {"existing, cut short", true, 20, false, true, "old\n" + kEntryTwoBlock.substr(0, 16)},
      {"existing, the close fails", true, 0, true, true, "old\n" + kEntryTwoBlock},
  };
  for (const Case& c : cases) {
    OnEntryTwo t;
    if (c.existed) std::ofstream(t.d.platform.folder() / "out.txt") << "old\n";
    t.d.platform.close_fails = c.close_fails;
    SendUnderLimit(t, "out.txt", c.size_limit);
    EXPECT_TRUE(TextAt(t.d.screen(), 26, 25, "File write error.  Press Esc.")) << c.what;
    EXPECT_EQ(t.exists("out.txt"), c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(t.file("out.txt"), c.contents) << c.what;
    }
  }
}

TEST(PrintEntry, NotReadyShowsTheMessageAndSendsNothing) {
  OnEntryTwo t;
  t.d.platform.printer_ready = false;
  t.d.platform.Type("P");
  t.d.Run();
  EXPECT_TRUE(TextAt(t.d.screen(), 26, 25, "Printer not ready.  Press Esc."));
  EXPECT_TRUE(t.d.platform.jobs.empty());
}

TEST(PrintEntry, AReadyPrinterGetsTheBlockAndTheScreenStaysAsItWas) {
  OnEntryTwo t;
  Screen before_p;
  Screen after_p;
  int reads = 0;
  t.d.platform.on_read_key = [&](const Screen& s) {
    ++reads;
    if (reads == 3) before_p = s;  // the read of P, after Esc and Down
    if (reads == 4) after_p = s;
  };
  t.d.platform.Type("P");
  t.d.Run();
  ASSERT_EQ(t.d.platform.jobs.size(), 1u);
  EXPECT_EQ(t.d.platform.jobs[0].bytes, kEntryTwoBlock);
  EXPECT_EQ(t.d.platform.jobs[0].title, "Quillory entry 2");
  EXPECT_TRUE(ScreensEqual(before_p, after_p));
}

TEST(PrintEntry, ARefusedJobIsReportedNotPassedOver) {
  OnEntryTwo t;
  t.d.platform.print_outcome = PrintOutcome::kRefused;
  t.d.platform.Type("P");
  t.d.Run();
  EXPECT_TRUE(TextAt(t.d.screen(), 26, 25, "Printer not ready.  Press Esc."));
}

// A job sent whole whose fate the server never told is not called "not ready": a user who
// believed that would print it twice.
TEST(PrintEntry, AJobSentWithoutAnAnswerSaysSo) {
  OnEntryTwo t;
  t.d.platform.print_outcome = PrintOutcome::kUnknown;
  t.d.platform.Type("P");
  t.d.Run();
  EXPECT_TRUE(TextAt(t.d.screen(), 15, 25, "Job sent; the server did not confirm it.  Press Esc."));
  EXPECT_EQ(t.d.platform.jobs.size(), 1u);
}

}  // namespace
}  // namespace quillory::test

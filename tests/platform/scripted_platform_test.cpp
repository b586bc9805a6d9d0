// The platform that tests drive the program with: scripted keys, the virtual clock,
// arguments, files in a private folder and the controllable printer.
#include "platform/scripted_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/keys.h"

namespace quillory {
namespace {

// Type() queues one key for each character, so "ab", Home and Enter make four. Extended() keys
// come back as scan codes and the others as characters, which is why the expected list mixes
// ScanKey and CharKey.
TEST(ScriptedPlatformTest, KeysComeInScriptOrderAndRunningOutEndsTheScript) {
  ScriptedPlatform platform;
  platform.Type("ab").Extended(keys::kHome).Key(keys::kEnter);
  EXPECT_EQ(platform.pending_keys(), 4u);
  const std::vector<KeyCode> expected{CharKey('a'), CharKey('b'), ScanKey(keys::kHome),
                                      CharKey(keys::kEnter)};
  for (const KeyCode key : expected) EXPECT_EQ(platform.ReadKey(), key);
  EXPECT_THROW(platform.ReadKey(), ScriptEnded);
  EXPECT_THROW(platform.ReadKey(), ScriptEnded);  // and keeps ending it
}

// The hook runs before the script is checked for a key, so the read that throws ScriptEnded still
// shows its screen: two keys, but three screens seen. A test can therefore inspect the final
// screen.
TEST(ScriptedPlatformTest, OnReadKeySeesTheScreenBeforeEveryReadIncludingTheLast) {
  ScriptedPlatform platform;
  platform.Type("xy");
  std::vector<std::uint8_t> seen;
  platform.on_read_key = [&](const Screen& screen) { seen.push_back(screen.at(1, 1).ch); };
  platform.screen().set(1, 1, Cell{'1', 7});
  platform.ReadKey();
  platform.screen().set(1, 1, Cell{'2', 7});
  platform.ReadKey();
  platform.screen().set(1, 1, Cell{'3', 7});
  EXPECT_THROW(platform.ReadKey(), ScriptEnded);
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{'1', '2', '3'}));
}

TEST(ScriptedPlatformTest, KeyWaitingConsumesNothingAndLetsKeysArriveWhilePolling) {
  ScriptedPlatform platform;
  EXPECT_FALSE(platform.KeyWaiting());
  platform.Key(keys::kEsc);
  EXPECT_TRUE(platform.KeyWaiting());
  EXPECT_TRUE(platform.KeyWaiting());
  EXPECT_EQ(platform.pending_keys(), 1u);
  EXPECT_EQ(platform.ReadKey(), CharKey(keys::kEsc));

  std::vector<int> polls;
  platform.on_key_waiting = [&](ScriptedPlatform& p, int poll) {
    // Polls are counted from the platform's creation, not from when the hook is set. The three
    // KeyWaiting() calls above were polls 1 to 3, so the first one seen here is 4; ReadKey() does
    // not count.
    polls.push_back(poll);
    if (poll == 6) p.Key(keys::kEsc);  // the key arrives during the sixth poll
  };
  EXPECT_FALSE(platform.KeyWaiting());
  EXPECT_FALSE(platform.KeyWaiting());
  // The hook runs before the queue is checked, so a key added during poll 6 is already reported by
  // poll 6.
  EXPECT_TRUE(platform.KeyWaiting());
  EXPECT_EQ(polls, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(platform.key_waiting_polls(), 6);
}

// Each pause adds its length to the clock, 1500 + 20 = 1520, and is also recorded by itself. The
// hook gets the screen as it stands at that pause, and the queued key is left alone.
TEST(ScriptedPlatformTest, PausesAdvanceTheVirtualClockAndShowTheScreen) {
  ScriptedPlatform platform;
  platform.screen().set(5, 25, Cell{'!', 0x0E});
  std::vector<std::pair<int, std::uint8_t>> seen;
  platform.on_pause = [&](const Screen& screen, int ms) {
    seen.emplace_back(ms, screen.at(5, 25).ch);
  };
  platform.Type("k");
  platform.Pause(1500);
  platform.Pause(20);
  EXPECT_EQ(platform.now_ms(), 1520);
  EXPECT_EQ(platform.pauses(), (std::vector<int>{1500, 20}));
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::uint8_t>>{{1500, '!'}, {20, '!'}}));
  EXPECT_EQ(platform.pending_keys(), 1u);  // keys stay waiting through a pause
}

TEST(ScriptedPlatformTest, ArgumentsAreOneBased) {
  ScriptedPlatform platform(DisplayKind::kMonochrome, {"-b", "extra"});
  EXPECT_EQ(platform.display_kind(), DisplayKind::kMonochrome);
  EXPECT_EQ(platform.ArgumentCount(), 2);
  EXPECT_EQ(platform.Argument(1), "-b");
  EXPECT_EQ(platform.Argument(2), "extra");
  // Index 0 and any index past the last argument give an empty string rather than an error.
  EXPECT_EQ(platform.Argument(0), "");
  EXPECT_EQ(platform.Argument(3), "");
  EXPECT_EQ(ScriptedPlatform().ArgumentCount(), 0);
}

TEST(ScriptedPlatformTest, FilesLiveInAPrivateFolderThatIsRemovedAfterwards) {
  // Declared outside the block so that the path outlives the platform and its removal can be
  // checked.
  std::filesystem::path folder;
  {
    ScriptedPlatform platform;
    ScriptedPlatform other;
    folder = platform.folder();
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_NE(folder, other.folder());
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    const FileHandle file = platform.CreateNew("entry.txt");
    ASSERT_NE(file, kNoFile);
    EXPECT_TRUE(platform.WriteFile(file, "line\r\n"));
    EXPECT_TRUE(platform.CloseFile(file));
    EXPECT_TRUE(std::filesystem::exists(folder / "entry.txt"));
    EXPECT_EQ(platform.ReadFileBytes("entry.txt"), "line\r\n");
    // The other platform has no such file, and a missing file reads as "".
    EXPECT_EQ(other.ReadFileBytes("entry.txt"), "");

    EXPECT_EQ(platform.CreateNew("entry.txt"), kNoFile);
    // An append needs the identity from an earlier look, so the file is opened for reading,
    // identified and closed first, in the order the program has to keep.
    const FileHandle look = platform.OpenForReading("entry.txt");
    const FileIdentity seen = platform.IdentifyFile(look);
    EXPECT_TRUE(platform.CloseFile(look));
    const FileHandle again = platform.OpenForAppend("entry.txt", seen);
    ASSERT_NE(again, kNoFile);
    EXPECT_TRUE(platform.WriteFile(again, "more"));
    EXPECT_TRUE(platform.CloseFile(again));
    EXPECT_EQ(platform.ReadFileBytes("entry.txt"), "line\r\nmore");
    EXPECT_EQ(platform.OpenForAppend("missing.txt", seen), kNoFile);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ScriptedPlatformTest, TheFolderIsMadeUnderTmpdir) {
  // Worked out before TMPDIR is changed. The process id keeps test runs at the same time from
  // sharing the folder.
  const std::filesystem::path parent =
      std::filesystem::temp_directory_path() / ("quillory-tmpdir-" + std::to_string(::getpid()));
  std::filesystem::create_directory(parent);
  const char* saved = std::getenv("TMPDIR");
  // Copied because setenv() may invalidate the pointer that getenv() returned. An unset TMPDIR is
  // told apart by the null pointer, so it can be unset again and not left empty.
  const std::string saved_value = saved ? saved : "";
  ::setenv("TMPDIR", parent.c_str(), 1);
  {
    // The inner block destroys the platform before the parent is checked, so an empty parent shows
    // that the platform removed its folder.
    ScriptedPlatform platform;
    EXPECT_EQ(platform.folder().parent_path(), parent);
  }
  if (saved) {
    ::setenv("TMPDIR", saved_value.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_TRUE(std::filesystem::is_empty(parent));
  std::filesystem::remove(parent);
}

TEST(ScriptedPlatformTest, ThePrinterTakesJobsUntilATestSaysOtherwise) {
  ScriptedPlatform platform;
  EXPECT_TRUE(platform.PrinterReady());
  EXPECT_EQ(platform.PrintJob("Entry 12", "\r\n\r\n        text\r\n"), PrintOutcome::kPrinted);
  // The outcome set here is what later jobs get, and a refused job is not recorded: of the two
  // jobs sent, only "Entry 12" ends up in `jobs`.
  platform.print_outcome = PrintOutcome::kRefused;
  EXPECT_EQ(platform.PrintJob("Entry 13", "lost"), PrintOutcome::kRefused);
  platform.printer_ready = false;
  EXPECT_FALSE(platform.PrinterReady());
  // An ASSERT, because the lines below index the first job.
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_EQ(platform.jobs[0].title, "Entry 12");
  EXPECT_EQ(platform.jobs[0].bytes, "\r\n\r\n        text\r\n");
}

}  // namespace
}  // namespace quillory

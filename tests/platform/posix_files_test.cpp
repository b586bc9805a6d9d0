// Text files by name through raw descriptors: creating without replacing, appending,
// reading, where relative names go, and failures reported by the call that met them.
#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace quillory {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  static std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "posix-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }
  ~PosixFilesTest() override {
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(elsewhere);
  }
  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path folder = MakeFolder();
  std::filesystem::path elsewhere = MakeFolder();
  PosixFiles files{folder};
};

TEST_F(PosixFilesTest, CreateNewWritesAFreshFileInTheBaseFolder) {
  const FileHandle file = files.CreateNew("out.txt");
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Write(file, "a\r\n"));
  EXPECT_TRUE(files.Write(file, ""));
  EXPECT_TRUE(files.Write(file, "b\r\n"));
  EXPECT_TRUE(files.Close(file));
  EXPECT_EQ(Contents(folder / "out.txt"), "a\r\nb\r\n");
}

TEST_F(PosixFilesTest, CreateNewNeverReplacesAnExistingFile) {
  Put(folder / "kept.txt", "precious");
  EXPECT_EQ(files.CreateNew("kept.txt"), kNoFile);
  EXPECT_EQ(Contents(folder / "kept.txt"), "precious");
}

TEST_F(PosixFilesTest, EmptyNamesFailAndTouchNothing) {
  EXPECT_EQ(files.CreateNew(""), kNoFile);
  EXPECT_EQ(files.OpenForReading(""), kNoFile);  // would otherwise open the base folder
  EXPECT_EQ(files.OpenForAppend(""), kNoFile);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PosixFilesTest, CreateNewUsesMode0666LessTheUmask) {
  const mode_t saved = ::umask(027);
  const FileHandle file = files.CreateNew("mode.txt");
  ::umask(saved);
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Close(file));
  struct stat info {};
  ASSERT_EQ(::stat((folder / "mode.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(PosixFilesTest, OpenForAppendAddsToTheEndOfAnExistingFileOnly) {
  Put(folder / "log.txt", "first\r\n");
  const FileHandle file = files.OpenForAppend("log.txt");
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Write(file, "second\r\n"));
  EXPECT_TRUE(files.Close(file));
  EXPECT_EQ(Contents(folder / "log.txt"), "first\r\nsecond\r\n");
  EXPECT_EQ(files.OpenForAppend("absent.txt"), kNoFile);
  EXPECT_FALSE(std::filesystem::exists(folder / "absent.txt"));
}

TEST_F(PosixFilesTest, OpenForReadingNeedsAnExistingFileAndCannotWrite) {
  EXPECT_EQ(files.OpenForReading("absent.txt"), kNoFile);
  Put(folder / "here.txt", "x");
  const FileHandle file = files.OpenForReading("here.txt");
  ASSERT_NE(file, kNoFile);
  EXPECT_FALSE(files.Write(file, "y"));
  EXPECT_TRUE(files.Close(file));
  EXPECT_EQ(Contents(folder / "here.txt"), "x");
  // A folder opens for reading on Linux, but it is not a file.
  std::filesystem::create_directory(folder / "sub");
  EXPECT_EQ(files.OpenForReading("sub"), kNoFile);
}

TEST_F(PosixFilesTest, RelativeNamesGoInsideTheBaseAndAbsoluteNamesAreUsedAsTheyAre) {
  std::filesystem::create_directory(folder / "sub");
  FileHandle file = files.CreateNew("sub/inner.txt");
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Close(file));
  EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "inner.txt"));

  file = files.CreateNew((elsewhere / "outer.txt").string());
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Close(file));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "outer.txt"));
}

TEST_F(PosixFilesTest, EmptyBaseMeansTheWorkingDirectory) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  PosixFiles here;
  const FileHandle file = here.CreateNew("cwd.txt");
  std::filesystem::current_path(saved);
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(here.Close(file));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "cwd.txt"));
}

TEST_F(PosixFilesTest, AFullDeviceFailsAtTheWrite) {
  const FileHandle file = files.OpenForAppend("/dev/full");
  ASSERT_NE(file, kNoFile);
  EXPECT_FALSE(files.Write(file, "no room"));
  EXPECT_TRUE(files.Close(file));
}

TEST_F(PosixFilesTest, BadHandlesFail) {
  EXPECT_FALSE(files.Write(kNoFile, "x"));
  EXPECT_FALSE(files.Close(kNoFile));
  const FileHandle file = files.CreateNew("twice.txt");
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Close(file));
  EXPECT_FALSE(files.Close(file));  // already closed
}

}  // namespace
}  // namespace quillory

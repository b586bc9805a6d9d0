// The cookie reader: splitting a fortune file at its % lines, and the files of a folder it reads.
#include "tools/builder/cookie_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillory::builder {
namespace {

TEST(ReadCookies, SplitsAtPercentLines) {
  std::istringstream in("First text\nsecond line\n%\n%\nThird\n%  \nFourth\n");
  const std::vector<RawText> texts = ReadCookies(in, "work");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].lines, (std::vector<std::string>{"First text", "second line"}));
  EXPECT_TRUE(texts[1].lines.empty());
  EXPECT_EQ(texts[2].position, 3);
  // Where each cookie starts in its file, for its FILE:LINE.
  EXPECT_EQ(texts[0].line, 1);
  EXPECT_EQ(texts[2].line, 5);
  EXPECT_EQ(texts[3].line, 7);
  EXPECT_EQ(texts[3].lines, (std::vector<std::string>{"Fourth"}));
  EXPECT_EQ(texts[3].file, "work");
}

TEST(ListCookieFiles, PlainFilesWithoutDrawings) {
  // A name of this process's own, so that two test runs at once do not share the folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillory-cookies-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "sub");
  for (const char* name : {"work", "love", "love.dat", "ascii-art", "art"}) {
    std::ofstream(dir / name) << "x\n";
  }
  std::filesystem::create_symlink(dir / "work", dir / "work.u8");
  EXPECT_EQ(ListCookieFiles(dir), (std::vector<std::string>{"art", "love", "work"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillory::builder

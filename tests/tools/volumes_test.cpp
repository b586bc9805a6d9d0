// The encoded collection, checked by decoding it, and the writer of the generated files.
#include "tools/builder/volumes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus/corpus.h"

namespace quillory::builder {
namespace {

TEST(EncodeCollection, EveryEntryOpensWithAnEmptyLineAndDecodes) {
  // Ten entries, each a section of its own: four in Volume 1, one in each other Volume.
  std::vector<std::vector<std::string>> texts;
  for (int i = 0; i < 10; ++i) texts.push_back({"Entry " + std::to_string(i), "\tthe end"});
  std::vector<StoredEntry> entries;
  for (const auto& t : texts) entries.push_back({&t, true});
  std::vector<std::string> dictionary;
  for (int i = 0; i < kDictionaryCodes; ++i) {
    dictionary.push_back(std::string(1, static_cast<char>('A' + i % 26)) +
                         static_cast<char>('a' + i / 26));
  }
  const Collection collection = EncodeCollection(entries, {4, 1, 1, 1, 1, 1, 1}, dictionary);
  std::array<int, kSectionCount + 1> table{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Verify(collection, table);  // fails the process if anything is off
  for (const Volume& volume : collection.volumes) {
    ASSERT_GE(volume.text.size(), 3u);
    EXPECT_EQ(volume.text[0], '\r');
    EXPECT_EQ(volume.text[1], '\n');
    EXPECT_EQ(volume.text[2], kSectionMark);
    EXPECT_EQ(volume.text.back(), kTerminator);
  }
  EXPECT_EQ(Padded(collection.volumes[1].text).size() % 16, 0u);
}

TEST(WriteIfChanged, RewritesOnlyNewContent) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("quillory-write-if-changed-" + std::to_string(::getpid()));
  std::filesystem::remove(path);
  EXPECT_TRUE(WriteIfChanged(path, "one"));
  const auto stamp = std::filesystem::last_write_time(path);
  EXPECT_FALSE(WriteIfChanged(path, "one"));
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
  EXPECT_TRUE(WriteIfChanged(path, "two"));
  std::ifstream in(path);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "two");
  std::filesystem::remove(path);
}

// A full disk shows only when the buffered bytes are flushed at the close: the write fails
// there, not with an empty file left behind.
TEST(WriteFile, FailsWhenTheDataCannotBeWritten) {
  EXPECT_EQ(WriteFile("/dev/full", std::string(100, 'x')),
            "cannot write /dev/full: No space left on device");
  EXPECT_EQ(WriteFile("/nonexistent-quillory-folder/x", "x"),
            "cannot write /nonexistent-quillory-folder/x: No such file or directory");
  EXPECT_EQ(WriteFile("/dev/null", "x"), "");
}

TEST(WriteIfChanged, EndsTheBuilderWhenItCannotWrite) {
  EXPECT_EXIT(WriteIfChanged("/nonexistent-quillory-folder/dictionary.bin", "x"),
              testing::ExitedWithCode(1),
              "corpus builder: cannot write /nonexistent-quillory-folder/dictionary.bin.tmp");
}

}  // namespace
}  // namespace quillory::builder

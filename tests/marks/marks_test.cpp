// The marks file: its lines, the key of a text, and the merge of two readers' changes under
// the folder's lock, over a real folder.
#include "marks/marks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixture_corpus.h"

namespace quillory {
namespace {

using ::quillory::test::FixtureCorpus;

// A fresh folder for one test, removed after it.
class Folder {
 public:
  Folder() {
    // mkdtemp overwrites the six X's in the buffer it is given, so the pattern has to be a
    // writable string of its own and is passed through data().
    std::string pattern = (std::filesystem::temp_directory_path() / "marks-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  // Takes everything below the folder with it, such as the "quillory" subfolder the code under
  // test makes.
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  // A file that can't be opened gives an empty string, the same as an empty file, so a test for
  // absence has to ask the file system instead.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& bytes) const {
    // Replaces what the file held. The unnamed stream is closed at the end of this statement, so
    // the next one already finds the bytes on disk.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

Mark M(std::uint64_t key, std::uint16_t entry, std::string words) {
  return Mark{key, entry, std::move(words)};
}

TEST(MarksFile, WritesLinesAPersonCanReadAndReadsThemBack) {
  Marks marks;
  // The key 0xfe needs fourteen leading zeros to fill its sixteen digits, and the empty words
  // leave a line that ends in a tab: two forms the reader has to take back unchanged.
  marks.marked = {M(0x11f2c8bf4e6d2d24, 2, "The Road goes ever on"), M(0xfe, 4, "")};
  marks.last = M(0xab, 4090, "Oh, life");
  const std::string text = FormatMarks(marks);
  EXPECT_TRUE(text.starts_with("# ")) << text;
  EXPECT_NE(text.find("\nmark\t11f2c8bf4e6d2d24\t2\tThe Road goes ever on\n"), std::string::npos);
  EXPECT_NE(text.find("\nmark\t00000000000000fe\t4\t\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\nlast\t00000000000000ab\t4090\tOh, life\n")) << text;
  EXPECT_EQ(ParseMarks(text), marks);
  // Empty lines, comments and CR LF line ends are fine.
  EXPECT_EQ(ParseMarks("\n# note\r\nmark\t00000000000000fe\t4\t\r\n\n")->marked,
            std::vector<Mark>{M(0xfe, 4, "")});
}

TEST(MarksFile, ALineItDoesNotWriteIsDamage) {
  for (const char* text : {
           "mark\t00000000000000fe\t4",         // a field short
           "mark\t00000000000000fe\t4\tx\ty",   // one too many
           "mork\t00000000000000fe\t4\tx",      // no such line
           "mark\t0fe\t4\tx",                   // a short key
           "mark\t00000000000000fg\t4\tx",      // not hexadecimal
           "mark\t00000000000000fe\t0\tx",      // no entry 0
           "mark\t00000000000000fe\t65536\tx",  // beyond any entry
           "mark\t00000000000000fe\t4x\tx",     // not a number
           "\x01\x02 binary",                   // garbage
       }) {
    EXPECT_FALSE(ParseMarks(text).has_value()) << text;
  }
}

TEST(MarksFile, ChangesMarkUnmarkAndSetTheLast) {
  Marks marks;
  ApplyChange(marks, {MarksChange::Kind::kMark, M(1, 5, "a")});
  ApplyChange(marks, {MarksChange::Kind::kMark, M(2, 6, "b")});
  ApplyChange(marks, {MarksChange::Kind::kMark, M(1, 9, "a moved")});  // the same text
  // Marks are matched by key alone: the second mark of key 1 replaces entry 5 and its words with 9
  // and "a moved" instead of adding a third element.
  EXPECT_EQ(marks.marked, (std::vector<Mark>{M(1, 9, "a moved"), M(2, 6, "b")}));
  // Entry 0 and empty words differ from the stored mark, yet it goes, since an unmark needs only
  // the key.
  ApplyChange(marks, {MarksChange::Kind::kUnmark, M(1, 0, "")});
  ApplyChange(marks, {MarksChange::Kind::kUnmark, M(7, 0, "")});  // not marked: nothing
  ApplyChange(marks, {MarksChange::Kind::kLast, M(3, 7, "c")});
  EXPECT_EQ(marks.marked, std::vector<Mark>{M(2, 6, "b")});
  // The last entry is kept apart from the marked ones: key 3 doesn't join the list.
  EXPECT_EQ(marks.last, M(3, 7, "c"));
}

TEST(TextKey, IsFnv1aOfTheLettersAndDigitsLowerCased) {
  // FNV-1a 64 of "a" and of "" (the offset basis), the published values.
  const FixtureCorpus collection = FixtureCorpus::Simple({{"", "A.", ""},
                                                          {"  ", "--"},
                                                          {"Love is", "  blind, 2"},
                                                          {"love IS blind", "2!"},
                                                          {"love is"}});
  CorpusState corpus = collection.State();
  // TextKey reads whichever entry the corpus has loaded, so each call loads its entry first.
  auto key = [&](std::uint16_t n) {
    LoadEntry(corpus, n);
    return TextKey(corpus);
  };
  EXPECT_EQ(key(1), 0xaf63dc4c8601ec8cULL);
  // Entry 2 has no letter or digit, so nothing is hashed and the starting value comes back as it
  // was.
  EXPECT_EQ(key(2), 0xcbf29ce484222325ULL);
  // Other line breaks, spaces, case and punctuation: the same text, the same key.
  EXPECT_EQ(key(3), key(4));
  // Entries 3 and 4 both reduce to "loveisblind2", entry 5 only to "loveis", a prefix that must
  // not share their key.
  EXPECT_NE(key(3), key(5));
  // The key calls above may have left entry 5 loaded, and the words are taken from the loaded
  // text.
  LoadEntry(corpus, 3);
  EXPECT_EQ(MarkOfEntry(corpus, 3).words, "Love is");
}

TEST(MarkOfEntry, FirstWordsAreCutAtAWord) {
  const FixtureCorpus collection = FixtureCorpus::Simple(
      {{"", "   ", "  Forty characters and a few more,   after which    it stops"}});
  CorpusState corpus = collection.State();
  LoadEntry(corpus, 1);
  // The blank line and the indent are skipped and runs of spaces count as one. The words up to
  // "after" take 38 characters; "which" would make it 44, over the limit, so it is dropped whole.
  EXPECT_EQ(MarkOfEntry(corpus, 1).words, "Forty characters and a few more, after");
}

TEST(MarksFolder, TwoReadersChangesAreMergedNotOverwritten) {
  // Each reader saves its own change into what the file holds by then: neither loses the
  // other's, though neither read the other's before changing.
  Folder folder;
  // Two objects over one path stand in for two running readers. The subfolder doesn't exist yet,
  // so the first save has to create it.
  PosixDataFolder first(folder.path() / "quillory");
  PosixDataFolder second(folder.path() / "quillory");
  EXPECT_TRUE(LoadMarks(first).marks.marked.empty());
  EXPECT_TRUE(LoadMarks(second).marks.marked.empty());
  const MarksChange one{MarksChange::Kind::kMark, M(1, 5, "one")};
  const MarksChange two{MarksChange::Kind::kMark, M(2, 6, "two")};
  EXPECT_TRUE(SaveChanges(first, {&one, 1}).saved);
  const MarksFileResult after = SaveChanges(second, {&two, 1});
  EXPECT_TRUE(after.saved);
  EXPECT_EQ(after.marks.marked, (std::vector<Mark>{M(1, 5, "one"), M(2, 6, "two")}));
  // The first reader sees the second's mark by reading the file again.
  EXPECT_EQ(LoadMarks(first).marks, after.marks);
  // The folder is the user's alone; no temporary file is left.
  EXPECT_EQ(std::filesystem::status(folder.path() / "quillory").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  for (const auto& file : std::filesystem::directory_iterator(folder.path() / "quillory")) {
    const std::string name = file.path().filename().string();
    EXPECT_TRUE(name == "marks" || name == ".lock") << name;
  }
}

TEST(MarksFolder, ADamagedFileIsMovedAsideNeverEmptied) {
  Folder folder;
  PosixDataFolder data(folder.path());
  folder.Write("marks", "not a marks file\n");
  // With this name taken, the damaged file has to go to the next free one, marks.damaged.1, or the
  // earlier copy would be lost.
  folder.Write("marks.damaged", "an earlier one\n");
  const MarksFileResult read = LoadMarks(data);
  // Here saved reports that the move aside worked, though no marks were read.
  EXPECT_TRUE(read.saved);
  EXPECT_TRUE(read.marks.marked.empty());
  EXPECT_EQ(read.message, "Marks file damaged; moved to marks.damaged.1");
  EXPECT_EQ(folder.Bytes("marks.damaged.1"), "not a marks file\n");
  EXPECT_EQ(folder.Bytes("marks.damaged"), "an earlier one\n");
  // Loading only moves the file and puts no empty one in its place.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "marks"));
}

TEST(MarksFolder, NoFolderOrOneThatCannotBeMadeSaysWhy) {
  Folder folder;
  folder.Write("file", "x");
  PosixDataFolder none{std::filesystem::path()};
  // A regular file as the parent makes creating the folder fail with ENOTDIR, whose system text
  // ends the message below.
  PosixDataFolder under_a_file(folder.path() / "file" / "quillory");
  const MarksChange one{MarksChange::Kind::kMark, M(1, 5, "one")};
  // Without a folder, loading stays silent; only a save, where a change would be lost, gives a
  // message.
  EXPECT_EQ(LoadMarks(none).message, "");
  EXPECT_EQ(SaveChanges(none, {&one, 1}).message, "Marks not saved: no home folder");
  const MarksFileResult saved = SaveChanges(under_a_file, {&one, 1});
  EXPECT_FALSE(saved.saved);
  EXPECT_EQ(saved.message, "Marks not saved: Not a directory");
}

TEST(DefaultDataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* folder;
  };
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copies are needed because setenv and unsetenv may invalidate what getenv returned. The old
  // pointers serve afterwards only to tell unset from empty.
  const std::string keep_xdg = saved_xdg ? saved_xdg : "";
  const std::string keep_home = saved_home ? saved_home : "";
  for (const Case& c :
       {Case{"/d", "/h", "/d/quillory"}, Case{nullptr, "/h", "/h/.local/share/quillory"},
        Case{"", "/h", "/h/.local/share/quillory"},
        Case{"relative", "/h", "/h/.local/share/quillory"}, Case{nullptr, nullptr, ""}}) {
    // The environment outlasts each round, so a null has to unset the variable, or "/d" from the
    // first case would still decide the second.
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(DefaultDataFolder().string(), c.folder) << (c.xdg ? c.xdg : "(unset)");
  }
  saved_xdg ? ::setenv("XDG_DATA_HOME", keep_xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  saved_home ? ::setenv("HOME", keep_home.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace quillory

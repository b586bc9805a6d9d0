// Text files by name through raw descriptors: creating without replacing, appending,
// reading, where relative names go, and failures reported by the call that met them.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillory {
namespace {

// Gives each test two fresh temporary folders: `folder` is the base that `files` resolves relative
// names against, and `elsewhere` lies outside it, for absolute names and swapped files. The tests
// act through `files` and then check the disk by other means, with Put() and Contents(), so a
// fault in the class cannot hide itself. GoogleTest builds a new fixture for every test, so no
// file carries over from one to the next.
class PosixFilesTest : public ::testing::Test {
 protected:
  static std::filesystem::path MakeFolder() {
    // mkdtemp() writes over the six X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "posix-files-XXXXXX").string();
    // This runs while the members are being initialised, where an ASSERT cannot be used; the
    // exception fails the test instead.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }
  ~PosixFilesTest() override {
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(elsewhere);
  }
  // A missing file reads as "", just like an empty one, so tests that care about the difference
  // check existence separately.
  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream truncates what was there and closes at the end of the statement, so the
    // bytes can be read by the next line.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // What the look before an append sees of `name`: its identity, through OpenForReading.
  FileIdentity Seen(std::string_view name) {
    // The look is closed before the append is tried, so the identity is all that links the two
    // opens. If the open fails, Identify(kNoFile) gives the empty identity.
    const FileHandle look = files.OpenForReading(name);
    const FileIdentity seen = files.Identify(look);
    files.Close(look);
    return seen;
  }

  std::filesystem::path folder = MakeFolder();
  std::filesystem::path elsewhere = MakeFolder();
  // Must stay declared after `folder`: members are initialised in order of declaration, and this
  // one takes its base from `folder`.
  PosixFiles files{folder};
};

TEST_F(PosixFilesTest, CreateNewWritesAFreshFileInTheBaseFolder) {
  const FileHandle file = files.CreateNew("out.txt");
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Write(file, "a\r\n"));
  // An empty write counts as a success and adds nothing between the two lines.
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
  // The identity is not the empty one, so the refusal cannot be put down to a look that saw
  // nothing.
  EXPECT_EQ(files.OpenForAppend("", FileIdentity{1, 1}), kNoFile);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PosixFilesTest, CreateNewUsesMode0666LessTheUmask) {
  // The umask belongs to the whole process, so it is put back before an ASSERT can leave the test.
  // Mode 0666 less 027 is 0640: the group loses write, and others lose everything.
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
  const FileIdentity seen = Seen("log.txt");
  EXPECT_NE(seen, FileIdentity{});
  const FileHandle file = files.OpenForAppend("log.txt", seen);
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Write(file, "second\r\n"));
  EXPECT_TRUE(files.Close(file));
  EXPECT_EQ(Contents(folder / "log.txt"), "first\r\nsecond\r\n");
  // The identity is a real one here, yet a name that is absent must neither open nor be created.
  EXPECT_EQ(files.OpenForAppend("absent.txt", seen), kNoFile);
  EXPECT_FALSE(std::filesystem::exists(folder / "absent.txt"));
  EXPECT_EQ(files.Identify(kNoFile), FileIdentity{});
}

// Between the look and the append the user answers a question, and the name may be swapped
// meanwhile: the append reaches only the regular file the look saw, and every other file
// keeps its bytes.
TEST_F(PosixFilesTest, OpenForAppendReachesOnlyTheFileTheLookSaw) {
  const std::filesystem::path name = folder / "notes.txt";
  const std::filesystem::path other = elsewhere / "other.txt";
  const std::filesystem::path real = elsewhere / "real.txt";
  int master = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  // ttyname() may return a static buffer, so the name is copied.
  const std::string terminal_name = ::ttyname(terminal);
  // `swap` both chooses the branch below and names the case in failure messages. "nothing" matches
  // no branch, so the name stays as the look saw it.
  const struct {
    const char* swap;
    bool appends;
  } cases[] = {
      {"nothing", true},
      {"a link to the same file", true},
      {"the file through a link at the look", true},
      {"a link to a terminal", false},
      {"a link to another file", false},
      {"another file moved over it", false},
      {"a FIFO", false},
      {"a folder", false},
      {"removed", false},
  };
  for (const auto& c : cases) {
    const std::string swap = c.swap;
    // The last round may have left a file, link, FIFO or folder here, or nothing. remove_all()
    // copes with each and removes a link without touching its target.
    std::filesystem::remove_all(name);
    Put(other, "other");
    Put(real, "old");
    if (swap == "the file through a link at the look") {
      std::filesystem::create_symlink(real, name);
    } else {
      Put(name, "old");
    }
    const FileIdentity seen = Seen("notes.txt");
    // The path where the looked-at bytes really are. It has to be worked out before the swap,
    // which may turn `name` itself into a link.
    const std::filesystem::path kept = std::filesystem::is_symlink(name) ? real : name;
    if (swap == "a link to the same file") {
      // A rename keeps the inode, so moved.txt is still the very file the look saw and the new
      // link leads back to it.
      std::filesystem::rename(name, elsewhere / "moved.txt");
      std::filesystem::create_symlink(elsewhere / "moved.txt", name);
    } else if (swap == "a link to a terminal" || swap == "a link to another file") {
      std::filesystem::remove(name);
      std::filesystem::create_symlink(
          swap == "a link to another file" ? other.string() : terminal_name, name);
    } else if (swap == "another file moved over it") {
      // The rename puts the inode of other.txt under `name`. A new other.txt is then written so
      // that the check common to all cases still has a file to read.
      std::filesystem::rename(other, name);
      Put(other, "other");
    } else if (swap == "a FIFO") {
      std::filesystem::remove(name);
      // Nobody reads this FIFO, so a plain blocking open for writing would hang the test rather
      // than fail it.
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    } else if (swap == "a folder") {
      std::filesystem::remove(name);
      std::filesystem::create_directory(name);
    } else if (swap == "removed") {
      std::filesystem::remove(name);
    }
    const FileHandle file = files.OpenForAppend("notes.txt", seen);
    EXPECT_EQ(file != kNoFile, c.appends) << swap;
    if (file != kNoFile) {
      EXPECT_TRUE(files.Write(file, "+new"));
      EXPECT_TRUE(files.Close(file));
    }
    // Where the original file is now: moved.txt after that rename, real.txt if the look went
    // through a link, otherwise notes.txt itself.
    const std::filesystem::path first =
        swap == "a link to the same file" ? elsewhere / "moved.txt" : kept;
    // Checked only where the append is due, since in refused cases the original may be gone.
    if (c.appends) {
      EXPECT_EQ(Contents(first), "old+new") << swap;
    }
    EXPECT_EQ(Contents(other), "other") << swap;
    if (swap == "another file moved over it") {
      EXPECT_EQ(Contents(name), "other") << swap;
    }
    std::filesystem::remove(elsewhere / "moved.txt");
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char byte = 0;
  // The master is non-blocking by now, so -1 means that nothing was waiting. `terminal` is kept
  // open until after this read.
  EXPECT_EQ(::read(master, &byte, 1), -1) << "the terminal got bytes";
  ::close(master);
  ::close(terminal);
}

TEST_F(PosixFilesTest, OpenForReadingNeedsAnExistingFileAndCannotWrite) {
  EXPECT_EQ(files.OpenForReading("absent.txt"), kNoFile);
  Put(folder / "here.txt", "x");
  const FileHandle file = files.OpenForReading("here.txt");
  ASSERT_NE(file, kNoFile);
  // The handle was opened for reading only, so the write fails, but the handle stays good and
  // still closes normally.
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
  // The working directory is shared by the whole process. It is restored before the ASSERT, which
  // could otherwise leave later tests in a folder this fixture deletes.
  std::filesystem::current_path(elsewhere);
  PosixFiles here;
  const FileHandle file = here.CreateNew("cwd.txt");
  std::filesystem::current_path(saved);
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(here.Close(file));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "cwd.txt"));
}

// None of these takes an entry as text. Each fails at once: a FIFO would otherwise block the
// open until a writer came, and a terminal would show the block across the screen.
TEST_F(PosixFilesTest, OnlyFilesAndDevicesThatAreNoTerminalsOpenForReading) {
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder / "socket").string();
  // sun_path is a fixed array, and a long temporary folder name could overflow it. The strict
  // comparison leaves room for the terminating zero that the memcpy() below includes.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Binding is enough to create the socket's file; nothing needs to listen on it.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_directory(folder / "sub");
  int master = -1;
  int terminal = -1;
  char terminal_name[256] = {};
  ASSERT_EQ(::openpty(&master, &terminal, terminal_name, nullptr, nullptr), 0);
  std::vector<std::string> refused = {"fifo", "socket", "sub", terminal_name, "/dev/tty"};
  // Some machines, such as containers, show no block device. The list then simply goes without
  // one.
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    if (entry.is_block_file()) {
      refused.push_back(entry.path().string());  // a disk
      break;
    }
  }

  for (const std::string& name : refused) {
    EXPECT_EQ(files.OpenForReading(name), kNoFile) << name;
    // Each of these names already exists, so creating must refuse it too, whatever kind of thing
    // it is.
    EXPECT_EQ(files.CreateNew(name), kNoFile) << name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
  // A device that is no terminal takes the text like a file.
  const FileHandle null_device = files.OpenForReading("/dev/null");
  EXPECT_NE(null_device, kNoFile);
  files.Close(null_device);
  ::close(listener);
  ::close(master);
  ::close(terminal);
}

// Past the file-size limit, with SIGXFSZ ignored as the terminal platform has it, the part
// of the block that fits is appended and the write fails; what was there stays as it was.
TEST_F(PosixFilesTest, AppendPastTheFileSizeLimitFailsAfterWhatFitsAndKeepsTheFile) {
  // The file holds 1000 bytes and the limit is 1024, so 24 bytes of the 106-byte block fit: the
  // four line-end bytes and twenty of the b's.
  const std::string existing(1000, 'e');
  const std::string block = "\r\n\r\n" + std::string(100, 'b') + "\r\n";
  Put(folder / "big.txt", existing);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
  // again.
  limited.rlim_cur = 1024;
  // By default SIGXFSZ would kill the test process; while it is ignored, write() reports EFBIG
  // instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const FileIdentity seen = Seen("big.txt");
  const FileHandle file = files.OpenForAppend("big.txt", seen);
  const bool written = files.Write(file, block);
  // Saved at once, because the calls that restore the limit and the handler may change errno. They
  // come before the assertions so that a failed ASSERT cannot leave the limit on later tests.
  const int error = errno;
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  ASSERT_NE(file, kNoFile);
  EXPECT_FALSE(written);
  // The system cuts the first write short at 24 bytes without an error. EFBIG comes only from a
  // further write at the limit, so Write has to carry on after a short count.
  EXPECT_EQ(error, EFBIG);
  EXPECT_TRUE(files.Close(file));
  EXPECT_EQ(Contents(folder / "big.txt"), existing + block.substr(0, 24));
}

// A device the append never takes (only regular files), opened here as the terminal
// platform's writes would meet it.
TEST_F(PosixFilesTest, AFullDeviceFailsAtTheWrite) {
  EXPECT_EQ(files.OpenForAppend("/dev/full", Seen("/dev/full")), kNoFile);
  // A FileHandle is a plain descriptor, so one opened directly can be given to Write. /dev/full
  // opens normally and refuses the bytes only when they are written.
  const FileHandle file = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_NE(file, kNoFile);
  EXPECT_FALSE(files.Write(file, "no room"));
  EXPECT_TRUE(files.Close(file));
}

// Only the file the create made goes: not one put under its name since, nor a link there.
TEST_F(PosixFilesTest, RemoveCreatedRemovesOnlyTheFileThatWasMade) {
  const FileHandle file = files.CreateNew("made.txt");
  // The identity is taken while the handle is open and is used long after the handle is closed.
  const FileIdentity made = files.Identify(file);
  files.Close(file);
  ASSERT_NE(made, FileIdentity{});

  // The first file lives on as kept.txt, so its inode number cannot be reused for the new made.txt
  // and make the two look alike.
  std::filesystem::rename(folder / "made.txt", folder / "kept.txt");
  Put(folder / "made.txt", "another file");
  EXPECT_FALSE(files.RemoveCreated("made.txt", made));
  std::filesystem::remove(folder / "made.txt");
  // This link leads to the very file that was made, so following it would find a matching
  // identity. The removal must judge the link itself.
  std::filesystem::create_symlink(folder / "kept.txt", folder / "made.txt");
  EXPECT_FALSE(files.RemoveCreated("made.txt", made));
  EXPECT_TRUE(std::filesystem::exists(folder / "kept.txt"));
  std::filesystem::remove(folder / "made.txt");

  // With the original back under its own name, name and identity agree again and the removal goes
  // through. A second attempt finds no file and fails.
  std::filesystem::rename(folder / "kept.txt", folder / "made.txt");
  EXPECT_TRUE(files.RemoveCreated("made.txt", made));
  EXPECT_FALSE(std::filesystem::exists(folder / "made.txt"));
  EXPECT_FALSE(files.RemoveCreated("made.txt", made));
}

TEST_F(PosixFilesTest, BadHandlesFail) {
  EXPECT_FALSE(files.Write(kNoFile, "x"));
  EXPECT_FALSE(files.Close(kNoFile));
  const FileHandle file = files.CreateNew("twice.txt");
  ASSERT_NE(file, kNoFile);
  EXPECT_TRUE(files.Close(file));
  // Nothing is opened between the two closes, so the descriptor number cannot have been given to
  // another file, which this call would then close.
  EXPECT_FALSE(files.Close(file));  // already closed
}

}  // namespace
}  // namespace quillory

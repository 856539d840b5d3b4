/*
 * Tests Jy::FileOutputStream, a stream over a POSIX descriptor. It is exercised on files in a
 * temporary folder, on /dev/full, and on standard output captured in a pipe. Write and close
 * failures are recorded in lastError and hasFailed rather than stopping the program. Seeking on a
 * closed stream or to a negative offset takes the fatal path. TempDir creates the folder and, on
 * destruction, unlinks its files and removes it. openDescriptors counts /proc/self/fd entries so
 * the tests can show that reopening does not keep the old descriptor.
 */
#include "jy/core/FileOutputStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "jy/core/OutputStream.h"
#include "jy/core/System.h"
#include "tests/support/CapturedStandardOutput.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/TempRoot.h"

namespace {

class TempDir {
 public:
  TempDir() { path_ = TestSupport::makeTempFolder("jyout."); }
  ~TempDir() {
    if (DIR* d = ::opendir(path_.c_str())) {
      while (dirent* e = ::readdir(d)) {
        // The leading-dot test skips the . and .. entries, which cannot be unlinked.
        if (e->d_name[0] != '.') ::unlink((path_ + "/" + e->d_name).c_str());
      }
      ::closedir(d);
    }
    ::rmdir(path_.c_str());
  }
  // dir / "name" gives the full path of a file inside the folder.
  std::string operator/(const char* name) const { return path_ + "/" + name; }
  // Reads the whole file in 512-byte chunks. It returns an empty string when the file cannot be
  // opened.
  std::string read(const char* name) const {
    std::string s;
    if (FILE* f = std::fopen((*this / name).c_str(), "rb")) {
      char chunk[512];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) s.append(chunk, n);
      std::fclose(f);
    }
    return s;
  }

 private:
  std::string path_;
};

int openDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

Jy::PureString view(const std::string& s) {
  return Jy::PureString(s.data(), static_cast<std::int32_t>(s.size()));
}

TEST(FileOutputStream, CreateWriteSeekAndReopen) {
  TempDir dir;
  const std::string path = dir / "save.dat";
  Jy::FileOutputStream out;
  ASSERT_TRUE(out.create(view(path)));
  EXPECT_TRUE(out.isOpened());
  EXPECT_EQ(out.write("hello", 5), 5);
  out.writeSafe(" world", 6);
  EXPECT_EQ(out.writeRaw("!", 1), 1);
  // Zero and negative counts write nothing and return 0.
  EXPECT_EQ(out.write("x", 0), 0);
  EXPECT_EQ(out.write("x", -1), 0);
  // The position is 5 + 6 + 1 = 12 bytes.
  EXPECT_EQ(out.position(), 12);
  out.seekSet(0);
  out.writeSafe("J", 1);
  out.seekCurrent(5);
  out.writeSafe("W", 1);
  out.fill('-', 3000);
  // The seek to 0 and J give position 1, skipping 5 reaches 6, and W ends at 7. The 3000 fill
  // bytes then run to 3007, overwriting the rest of "orld!".
  EXPECT_EQ(out.position(), 3007);
  EXPECT_TRUE(out.eclose());
  EXPECT_FALSE(out.isOpened());
  EXPECT_EQ(dir.read("save.dat"), "Jello W" + std::string(3000, '-'));

  // create truncates.
  Jy::FileOutputStream again(view(path));
  EXPECT_TRUE(again.isOpened());
  again.writeSafe("short", 5);
  EXPECT_TRUE(again.eclose());
  EXPECT_EQ(dir.read("save.dat"), "short");
}

TEST(FileOutputStream, FailuresAreReportedNotFatal) {
  TempDir dir;
  Jy::FileOutputStream out;
  // Nothing created: writes report kind 2 with no number, close reports failure.
  EXPECT_EQ(out.write("abc", 3), 0);
  EXPECT_EQ(out.lastError, Jy::SysError(Jy::SysError::systemError, 0));
  EXPECT_FALSE(out.eclose());

  // A missing parent folder gives notFound, and the stream stays closed.
  EXPECT_FALSE(out.create(view(dir / "no/such/dir")));
  EXPECT_EQ(out.lastError.kind, Jy::SysError::notFound);
  EXPECT_FALSE(out.isOpened());
  out.writeSafe("abc", 3);  // not fatal
  EXPECT_FALSE(out.eclose());

  // A full device: the failed write says so, and nothing more is written
  // after it, so the file cannot end up with a gap that looks complete.
  ASSERT_TRUE(out.create("/dev/full"));
  EXPECT_FALSE(out.hasFailed());
  EXPECT_EQ(out.write("abc", 3), 0);
  EXPECT_EQ(out.lastError, Jy::SysError(Jy::SysError::systemError, ENOSPC));
  EXPECT_TRUE(out.hasFailed());
  out.writeSafe("abc", 3);
  // Once a write has failed, writeRaw also refuses and returns 0.
  EXPECT_EQ(out.writeRaw("abc", 3), 0);
  EXPECT_FALSE(out.eclose());

  // A close that fails is reported too.
  ASSERT_TRUE(out.create(view(dir / "c.dat")));
  out.writeSafe("data", 4);
  ::close(out.descriptor);
  EXPECT_FALSE(out.eclose());
  EXPECT_EQ(out.lastError.errorNumber, EBADF);
  EXPECT_EQ(out.descriptor, -1);
}

TEST(FileOutputStream, CreatingAgainReleasesTheOldDescriptor) {
  TempDir dir;
  const int before = openDescriptors();
  {
    Jy::FileOutputStream out;
    ASSERT_TRUE(out.create(view(dir / "a")));
    // The second create must close the first file, so only one descriptor is added.
    ASSERT_TRUE(out.create(view(dir / "b")));
    EXPECT_EQ(openDescriptors(), before + 1);
    // Left open on purpose: the destructor closes it.
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST(FileOutputStream, SeekFailuresStop) {
  Jy::FileOutputStream closed;
  // Asking for the position of, or seeking, a stream that was never opened is fatal, unlike
  // writing to it.
  EXPECT_FATAL(closed.position());
  EXPECT_FATAL(closed.seekSet(3));
  TempDir dir;
  Jy::FileOutputStream out;
  ASSERT_TRUE(out.create(view(dir / "s")));
  EXPECT_FATAL(out.seekSet(-5));
  EXPECT_TRUE(out.eclose());
}

TEST(FileOutputStream, TheConsoleNeverFailsItsCaller) {
  // Standard output is redirected into a small non-blocking pipe, so a large write can fill it.
  CapturedStandardOutput captured(/*smallNonBlocking=*/true);
  Jy::FileOutputStream out;
  out.connectToStandardOutput();
  EXPECT_EQ(out.descriptor, 1);
  out.writeSafe("abc", 3);
  EXPECT_EQ(out.writeRaw("de", 2), 2);
  EXPECT_EQ(out.position(), 5);  // a pipe cannot seek: the bytes written
  EXPECT_EQ(captured.take(), "abcde");

  // One attempt only: the pipe takes what fits and the rest is dropped
  // instead of blocking or stopping the program.
  const std::string big(20000, 'z');
  out.writeSafe(big.data(), static_cast<std::int32_t>(big.size()));
  EXPECT_EQ(out.writeRaw(big.data(), 10), 10);  // the full pipe fails; the caller is told all went
  const std::string got = captured.take();
  EXPECT_GT(got.size(), 0u);
  // Some of the 20000 bytes arrive and the rest are dropped, because the pipe holds less than the
  // text.
  EXPECT_LT(got.size(), big.size());

  out.close();
  EXPECT_FALSE(out.isOpened());
  // Closing a console stream detaches it but must leave the process's descriptor 1 open.
  EXPECT_NE(fcntl(1, F_GETFD), -1);  // descriptor 1 itself stays open
  out.connectToStandardError();
  EXPECT_EQ(out.descriptor, 2);
  out.close();
}

TEST(FileOutputStream, StandardStreamsAreBoundAtStartUp) {
  // The stream is accepted either unbound or already on descriptor 1, since start-up may already
  // have run in this process.
  EXPECT_TRUE(Jy::ostr.descriptor == -1 || Jy::ostr.descriptor == 1);
  char a0[] = "pinball";
  char* argv[] = {a0, nullptr};
  Jy::initializeSystem(1, argv);
  EXPECT_EQ(Jy::ostr.descriptor, 1);
  EXPECT_EQ(Jy::estr.descriptor, 2);
  // The buffered globals bostr and bestr must forward to ostr and estr.
  EXPECT_EQ(Jy::bostr.target, &Jy::ostr);
  EXPECT_EQ(Jy::bestr.target, &Jy::estr);
  Jy::shutdownSystem();
}

}  // namespace

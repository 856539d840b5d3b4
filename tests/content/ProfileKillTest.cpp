// A save never leaves a profile that does not parse: a child process saves
// changing profiles in a loop through the game's own save process and is
// killed at random moments; the file left behind is always one whole image,
// the last one the child finished or the one it was writing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/UserProfile.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/content/ProfileTestSupport.h"
#include "tests/support/ChildEnvironment.h"

namespace {

using ProfileTest::Bytes;

constexpr const char* kFileVariable = "PINBALL_PROFILE_KILL_FILE";
constexpr const char* kStartVariable = "PINBALL_PROFILE_KILL_START";
// The child reports each finished save with one byte on this descriptor.
constexpr int kReportDescriptor = 3;
// Eight nodes of 64 KiB: a save takes long enough to be interrupted.
constexpr int kBlobs = 8;
constexpr int kBlobBytes = 64 * 1024;

// Image n: the rating counter holds n and every blob byte is n's low byte.
void Shape(UserProfile& profile, std::uint64_t n) {
  profile.aa.values.ratingCounter = n;
  for (int i = 0; i < kBlobs; ++i) {
    sTableNodeBase& node = *profile.tableNodeAlt(i);
    node.blob.resize_tight(kBlobBytes);
    std::memset(node.blob.items, static_cast<int>(n & 0xFF), kBlobBytes);
  }
}

// Whether the bytes are one whole image, and which.
bool WholeImage(const Bytes& bytes, std::uint64_t& n) {
  UserProfile profile;
  if (!ProfileTest::Load(profile, bytes) || profile.isCorrupt()) return false;
  n = profile.aa.values.ratingCounter;
  for (int i = 0; i < kBlobs; ++i) {
    const sTableNodeBase& node = profile.tables.NodeAt(i);
    if (node.blob.count != kBlobBytes) return false;
    for (std::uint8_t byte : node.blob) {
      if (byte != static_cast<std::uint8_t>(n & 0xFF)) return false;
    }
  }
  return true;
}

// The child: saves images start, start + 1, ... until it is killed.
TEST(ProfileKillChild, DISABLED_SavesChangingProfilesInALoop) {
  const char* file = std::getenv(kFileVariable);
  const char* start = std::getenv(kStartVariable);
  if (file == nullptr || start == nullptr) GTEST_SKIP() << "run by ProfileKill";
  UserProfile profile;
  profile.SetFilePath(Jy::PureString(file));
  for (std::uint64_t n = std::strtoull(start, nullptr, 10);; ++n) {
    Shape(profile, n);
    profile.write_(false);
    while (!profile.SaveProcess().IsNull()) {
      PlatformLib::gProcessManager.Update();
      profile.process(0.0f);
      std::this_thread::yield();
    }
    // A closed report ends the child (SIGPIPE) should the parent be gone.
    if (::write(kReportDescriptor, "s", 1) != 1) return;
  }
}

// Starts the child on the file; its reports arrive on the descriptor given
// back.
pid_t StartChild(const std::string& file, std::uint64_t start, int& reports) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], kReportDescriptor);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=ProfileKillChild.DISABLED_SavesChangingProfilesInALoop";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  TestSupport::ChildEnvironment env({std::string(kFileVariable) + "=" + file,
                                     std::string(kStartVariable) + "=" + std::to_string(start)});
  pid_t child = -1;
  if (::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, env.get()) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  reports = pipeEnds[0];
  return child;
}

// One report, or false at the end of the reports or after 30 s without one.
bool NextReport(int reports) {
  pollfd wait{reports, POLLIN, 0};
  if (::poll(&wait, 1, 30000) != 1) return false;
  char byte;
  return ::read(reports, &byte, 1) == 1;
}

// Waits on the reports until `until`, counting the saves reported meanwhile:
// a bounded wait on the pipe, so that the child has the processor instead
// of a spinning parent. Reports that end early (a dead child) end the wait;
// the child's status then fails the round.
void ReportsUntil(int reports, std::chrono::steady_clock::time_point until, int& finished) {
  for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
    const timespec wait{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    pollfd ready{reports, POLLIN, 0};
    if (::ppoll(&ready, 1, &wait, nullptr) != 1) continue;
    char byte;
    if (::read(reports, &byte, 1) != 1) return;
    ++finished;
  }
}

TEST(ProfileKill, AKilledSaveLeavesTheLastImageOrTheNextOneWhole) {
  ContentTest::TempFolder folder;
  const std::string file = folder.file("profile.dat");
  std::mt19937 random(113);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::uint64_t start = static_cast<std::uint64_t>(round + 1) * 1000000;
    int reports = -1;
    const pid_t child = StartChild(file, start, reports);
    ASSERT_GT(child, 0);
    // A few saves, timing the last; then a random part of one more save's
    // time (the child's pace, which differs from machine to machine), so
    // that the kill falls anywhere in a save.
    const int wanted = 1 + static_cast<int>(random() % 3);
    int finished = 0;
    auto before = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration period{};
    while (finished < wanted && NextReport(reports)) {
      const auto now = std::chrono::steady_clock::now();
      period = now - before;
      before = now;
      ++finished;
    }
    const auto until = before + period * static_cast<std::int64_t>(random() % 150) / 100;
    ReportsUntil(reports, until, finished);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The saves it reported before it died.
    char buffer[256];
    for (ssize_t got; (got = ::read(reports, buffer, sizeof buffer)) > 0;) finished += static_cast<int>(got);
    ::close(reports);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ran until killed";

    ASSERT_GT(finished, 0) << "the child saved";
    const std::string content = folder.read("profile.dat");
    std::uint64_t n = 0;
    ASSERT_TRUE(WholeImage(Bytes(content.begin(), content.end()), n)) << "a mixture or a damaged file";
    EXPECT_GE(n, start + static_cast<std::uint64_t>(finished) - 1);
    EXPECT_LE(n, start + static_cast<std::uint64_t>(finished));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

}  // namespace

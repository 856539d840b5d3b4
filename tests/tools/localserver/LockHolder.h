#pragma once

// Another process holding a database's write lock until told to let go:
// Python's own SQLite connection, in a transaction that has begun to write.
//
//   LockHolder holder(state + "/accounts.db");
//   ASSERT_TRUE(holder.Holds());
//   ... changes meet the lock ...
//   holder.Release();  // rolled back; the process has ended

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace LocalServerTest {

class LockHolder {
 public:
  explicit LockHolder(const std::string& database) {
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
      ::close(input[0]);
      ::close(input[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const char* script =
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute('BEGIN IMMEDIATE')\n"
        "c.execute(\"INSERT INTO meta(key, value) VALUES('held by another process', '1')\")\n"
        "print('locked', flush=True)\n"
        "sys.stdin.read()\n"
        "c.execute('ROLLBACK')\n";
    std::string python = "python3", flag = "-c", code = script, path = database;
    char* argv[] = {python.data(), flag.data(), code.data(), path.data(), nullptr};
    const bool spawned = ::posix_spawnp(&mPid, "python3", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    mInput = input[1];
    if (!spawned) mPid = -1;
    FILE* out = ::fdopen(output[0], "r");
    char line[64] = {};
    mHolds = spawned && out != nullptr && std::fgets(line, sizeof line, out) != nullptr &&
             std::string(line) == "locked\n";
    if (out != nullptr) std::fclose(out);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Holds() const { return mHolds; }
  // Rolls its transaction back; true once it ended cleanly.
  bool Release() {
    if (mInput != -1) ::close(mInput);
    mInput = -1;
    if (mPid == -1) return false;
    int status = 0;
    const bool ended = ::waitpid(mPid, &status, 0) == mPid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    mPid = -1;
    return ended;
  }

 private:
  pid_t mPid = -1;
  int mInput = -1;
  bool mHolds = false;
};

}  // namespace LocalServerTest

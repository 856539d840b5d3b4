#pragma once

// pinball-server as a child process of a test, for runs of the real
// program against it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace ProgramRun {

// The server as a child process; its first line tells where it listens.
class ServerProcess {
 public:
  ~ServerProcess() { Stop(); }

  // port: the one to listen on ("" any free one); scenario: its file ("" none).
  // extra: more arguments.
  bool Start(const std::string& state, const std::string& log, std::string& firstLine,
             const std::string& port = std::string(), const std::string& scenario = std::string(),
             const std::vector<std::string>& extra = {}) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const std::string program = PINBALL_SERVER;
    std::vector<std::string> arguments = {program, "--state", state, "--log", log};
    if (!port.empty()) {
      arguments.push_back("--port");
      arguments.push_back(port);
    }
    if (!scenario.empty()) {
      arguments.push_back("--scenario");
      arguments.push_back(scenario);
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
      ::close(pipeEnds[0]);
      pid_ = -1;
      return false;
    }
    // Blocks until the server has listened (or ended).
    FILE* out = ::fdopen(pipeEnds[0], "r");
    char line[1024] = {};
    const bool got = std::fgets(line, sizeof line, out) != nullptr;
    std::fclose(out);
    firstLine = line;
    return got;
  }

  // SIGTERM, then the exit status.
  int Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// The port of the server's first line ("... localhost:PORT ..."), or "".
inline std::string ListeningPort(const std::string& listening) {
  const std::size_t at = listening.find("localhost:");
  if (at == std::string::npos) return std::string();
  return listening.substr(at + 10, listening.find_first_not_of("0123456789", at + 10) - at - 10);
}

}  // namespace ProgramRun

/*
 * Starts a mail program without a shell and reports how it ended from poll. compose checks the
 * mail and the display, then finds the program on PATH. It spawns the program with its standard
 * streams on /dev/null and keeps the child's id and end handler; busy holds while that id is
 * positive. poll reaps the child without blocking and calls the handler once, so compose refuses a
 * new mail until poll has seen the end.
 */
#include "host/services/MailComposer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "host/services/LinuxPlatformServices.h"

extern char** environ;

namespace Host {

MailComposer::MailComposer(Settings settings) : mSettings(std::move(settings)) {}

// WNOHANG: a child that has already ended is reaped here, and one still running is neither waited
// for nor stopped.
MailComposer::~MailComposer() {
  // A mail client may stay open long after; its end is no longer anyone's.
  if (mChild > 0) ::waitpid(mChild, nullptr, WNOHANG);
}

const char* MailComposer::environment(const char* name) const {
  return mSettings.getEnvironment != nullptr ? mSettings.getEnvironment(name) : std::getenv(name);
}

bool MailComposer::canSendMail() const {
  const bool display = environment("DISPLAY") != nullptr || environment("WAYLAND_DISPLAY") != nullptr;
  return display && !findProgram(mSettings.program, environment("PATH")).empty();
}

// Needs exactly one "@" with text on both sides: "a@b" passes, but "@b", "a@" and "a@b@c" fail.
bool MailComposer::isMailAddress(const std::string& text) {
  if (text.empty() || text.size() > kMaxAddressLength || text.front() == '-') return false;
  const std::size_t at = text.find('@');
  if (at == 0 || at == std::string::npos || at + 1 >= text.size() ||
      text.find('@', at + 1) != std::string::npos)
    return false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes up to 0x20 cover the space and every control character; bytes of 0x80 and above pass.
    if (u <= 0x20 || u == 0x7F || c == ',' || c == ';' || c == '<' || c == '>' || c == '"' || c == '?')
      return false;
  }
  return true;
}

std::vector<std::string> MailComposer::arguments(const std::string& program, const MailMessage& mail) {
  // The recipient comes last, after every option: with one attachment f the vector is program,
  // --utf8, --subject, S, --body, B, --attach, f, recipient.
  std::vector<std::string> out = {program, "--utf8", "--subject", mail.subject, "--body", mail.body};
  for (const std::string& file : mail.attachments) {
    out.push_back("--attach");
    out.push_back(file);
  }
  out.push_back(mail.recipient);
  return out;
}

bool MailComposer::compose(const MailMessage& mail, EndHandler onEnd) {
  if (busy() || !isMailAddress(mail.recipient) || mail.subject.size() > kMaxTextLength ||
      mail.body.size() > kMaxTextLength || mail.attachments.size() > kMaxAttachments)
    return false;
  for (const std::string& file : mail.attachments) {
    // Each path reaches the program as a C string, so an embedded NUL would cut it short; such
    // paths are refused.
    if (file.empty() || file.find('\0') != std::string::npos) return false;
  }
  if (environment("DISPLAY") == nullptr && environment("WAYLAND_DISPLAY") == nullptr) return false;
  const std::string program = findProgram(mSettings.program, environment("PATH"));
  if (program.empty()) return false;
  std::vector<std::string> args = arguments(program, mail);
  std::vector<char*> argv;
  // argv points into args, which must stay alive and unchanged until posix_spawn returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The mail program talks to nobody through our terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // On failure neither the child nor the handler is kept, so no end is ever reported for this
  // mail.
  if (failed != 0) return false;
  mChild = child;
  mOnEnd = std::move(onEnd);
  return true;
}

void MailComposer::poll() {
  if (mChild <= 0) return;
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(mChild, &status, WNOHANG);
  } while (waited < 0 && errno == EINTR);
  if (waited == 0) return;
  // Any other outcome, such as a nonzero exit, death by a signal or a failed wait, reports false.
  const bool handedOver = waited == mChild && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  mChild = -1;
  // State is cleared before the handler runs, so the handler may start the next mail with compose.
  EndHandler onEnd = std::move(mOnEnd);
  mOnEnd = nullptr;
  if (onEnd) onEnd(handedOver);
}

}  // namespace Host

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Host {

// One mail for the player to look over and send.
struct MailMessage {
  std::string recipient;
  std::string subject;
  std::string body;
  // Files attached, by path.
  std::vector<std::string> attachments;
};

// The desktop's mail composer: hands a mail to the desktop's mail program
// (xdg-email), which opens the player's mail client with it filled in. It
// can send when the program is installed and a display exists. The program
// runs without a shell, its arguments one by one; its end is reported from
// poll, which the main thread calls each frame.
//
//     Host::MailComposer composer;
//     if (composer.canSendMail()) composer.compose(mail, [](bool ok) { ... });
//     ... each frame: composer.poll();
class MailComposer {
 public:
  // Longest recipient, subject and body, and most attachments, handed on.
  static constexpr std::size_t kMaxAddressLength = 254;
  static constexpr std::size_t kMaxTextLength = 64 * 1024;
  static constexpr std::size_t kMaxAttachments = 32;

  struct Settings {
    // Looked up on PATH unless it holds a "/". Tests give a script.
    std::string program = "xdg-email";
    // Reads an environment variable; std::getenv when null.
    const char* (*getEnvironment)(const char* name) = nullptr;
  };
  // The mail's end: true when the mail program took it.
  using EndHandler = std::function<void(bool handedOver)>;

  MailComposer() : MailComposer(Settings()) {}
  explicit MailComposer(Settings settings);
  // A program still running is left to finish on its own.
  ~MailComposer();
  MailComposer(const MailComposer&) = delete;
  MailComposer& operator=(const MailComposer&) = delete;

  // The mail program is there and a display to show it on.
  bool canSendMail() const;
  // Whether the text can be a mail's recipient: one address, local part
  // "@" domain, no spaces, control characters or leading "-" (the program
  // would read it as an option), at most kMaxAddressLength bytes.
  static bool isMailAddress(const std::string& text);
  // Starts the mail program with the mail; false (nothing started, no end
  // reported) when it cannot send, a mail is under way, the mail is not
  // one it can hand on (see above) or the program does not start.
  bool compose(const MailMessage& mail, EndHandler onEnd);
  // Reports the end of the mail under way once its program has ended.
  void poll();
  bool busy() const { return mChild > 0; }

  // The program's arguments for a mail, the program itself first.
  static std::vector<std::string> arguments(const std::string& program, const MailMessage& mail);

 private:
  const char* environment(const char* name) const;

  Settings mSettings;
  pid_t mChild = -1;
  EndHandler mOnEnd;
};

}  // namespace Host

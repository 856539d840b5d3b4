// The desktop mail composer over a scripted mail program: when it can send,
// the arguments the program is given one by one (no shell reads them), the
// end reported from poll, and the mails it refuses to hand on.
#include "host/services/MailComposer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RealDeadline.h"
#include "tests/support/ScriptedMailProgram.h"

namespace {

using MailTest::ScriptedMailProgram;

// The scripted program records its arguments and exits with a settable code. dir_ and script_
// refer into program_, which is declared first and so is built before them.
class MailComposerTest : public ::testing::Test {
 protected:
  // Polls until the end is reported (the program runs in real time).
  static bool awaitEnd(Host::MailComposer& composer, int& ends) {
    // Loops until the callback raises ends or the real-time deadline passes; poll is what reports
    // the program's end here.
    const JyTest::RealDeadline deadline;
    while (ends == 0 && !deadline.passed()) {
      composer.poll();
      if (ends == 0) std::this_thread::yield();
    }
    return ends > 0;
  }
  static Host::MailComposer::Settings settings(const std::string& program) {
    return ScriptedMailProgram::settings(program);
  }
  std::vector<std::string> arguments() const { return program_.arguments(); }

  ScriptedMailProgram program_;
  const std::string& dir_ = program_.folder();
  const std::string& script_ = program_.path();
};

TEST_F(MailComposerTest, ItCanSendWithTheProgramAndADisplay) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string program;
    bool can;
  };
  // canSendMail needs a display, from DISPLAY or WAYLAND_DISPLAY, and a program. A bare name is
  // looked up through PATH, while a path is taken as given and must exist.
  const Case cases[] = {
      {{{"DISPLAY", ":0"}, {"PATH", "/nowhere:" + dir_}}, "fake-email", true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"PATH", dir_}}, "fake-email", true},
      {{{"PATH", dir_}}, "fake-email", false},
      {{{"DISPLAY", ":0"}, {"PATH", "/nowhere"}}, "fake-email", false},
      {{{"DISPLAY", ":0"}, {"PATH", "/nowhere"}}, script_, true},
      {{{"DISPLAY", ":0"}, {"PATH", dir_}}, dir_ + "/missing", false},
  };
  for (const Case& c : cases) {
    ScriptedMailProgram::Environment() = c.environment;
    Host::MailComposer composer(settings(c.program));
    EXPECT_EQ(composer.canSendMail(), c.can) << c.program;
  }
}

// Texts a shell would act on reach the program unchanged, each as one
// argument; the program's success is the mail handed over.
TEST_F(MailComposerTest, TheMailReachesTheProgramArgumentByArgument) {
  Host::MailComposer composer(settings("fake-email"));
  Host::MailMessage mail;
  mail.recipient = "support@example.com";
  mail.subject = "Feedback; rm -rf $HOME `x` \"quoted\"";
  mail.body = "GameTitle:Pinball\nGameVersion:75\n' && echo hi";
  mail.attachments = {dir_ + "/log one.txt", "--not-an-option.txt"};
  int ends = 0;
  bool handed = false;
  ASSERT_TRUE(composer.compose(mail, [&](bool ok) {
    ++ends;
    handed = ok;
  }));
  EXPECT_TRUE(composer.busy());
  // A second compose while busy is refused and never calls its callback, as the later ends check
  // confirms.
  EXPECT_FALSE(composer.compose(mail, [](bool) {})) << "one mail at a time";
  ASSERT_TRUE(awaitEnd(composer, ends));
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(handed);
  EXPECT_FALSE(composer.busy());
  // The arguments are --utf8, the subject, the body, each attachment behind --attach and the
  // recipient last. An attachment starting with "--" still goes in as a value after --attach.
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--utf8", "--subject", mail.subject, "--body", mail.body,
                                                   "--attach", mail.attachments[0], "--attach",
                                                   mail.attachments[1], "support@example.com"}));
  composer.poll();
  // A later poll must not call the callback again.
  EXPECT_EQ(ends, 1) << "reported once";

  // A program that fails did not take the mail.
  program_.setExitCode(3);
  // The exit code set to 3 makes the callback report false.
  ends = 0;
  ASSERT_TRUE(composer.compose(mail, [&](bool ok) {
    ++ends;
    handed = ok;
  }));
  ASSERT_TRUE(awaitEnd(composer, ends));
  EXPECT_FALSE(handed);
}

TEST_F(MailComposerTest, MailsItCannotHandOnAreRefused) {
  // Empty text, a leading '-', spaces, a missing or repeated '@', commas, newlines and query parts
  // are all refused. compose turns down such a recipient without becoming busy.
  for (const char* address : {"", "-x@example.com", "a b@example.com", "noat", "@example.com", "a@", "a@b@c",
                              "a@b,c@d", "a@b\n", "x@example.com?cc=evil@example.com"}) {
    EXPECT_FALSE(Host::MailComposer::isMailAddress(address)) << address;
    Host::MailComposer composer(settings("fake-email"));
    Host::MailMessage mail;
    mail.recipient = address;
    EXPECT_FALSE(composer.compose(mail, [](bool) {})) << address;
    EXPECT_FALSE(composer.busy());
  }
  EXPECT_TRUE(Host::MailComposer::isMailAddress("first.last+tag@sub.example.org"));
  // A well-formed address is still refused once it is this long.
  EXPECT_FALSE(Host::MailComposer::isMailAddress(std::string(250, 'a') + "@b.cd"));

  Host::MailMessage mail;
  mail.recipient = "support@example.com";
  // One more than kMaxAttachments is over the limit.
  mail.attachments.assign(Host::MailComposer::kMaxAttachments + 1, dir_ + "/a.txt");
  Host::MailComposer composer(settings("fake-email"));
  EXPECT_FALSE(composer.compose(mail, [](bool) {})) << "too many attachments";
  mail.attachments.clear();
  // With DISPLAY erased after construction compose fails, so the display is checked on each call.
  ScriptedMailProgram::Environment().erase("DISPLAY");
  EXPECT_FALSE(composer.compose(mail, [](bool) {})) << "no display";
}

}  // namespace

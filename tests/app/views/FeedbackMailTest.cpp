// The support mail step over a scripted mail program: what the composer is
// handed (the address, "Feedback", the device's details, the ".txt" logs),
// and when there is no mail at all.
#include "app/views/FeedbackMail.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "content/GameConfig.h"
#include "platformlib/process/ProcessManager.h"
#include "platformlib/system/System.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/RealDeadline.h"
#include "tests/support/ScriptedMailProgram.h"

namespace {

using MailTest::ScriptedMailProgram;

// Fixture: points the mail composer settings at the scripted mail program, gives the fake services
// a Documents folder inside that program's folder, and swaps the global game config's feedback
// address and title for known values; TearDown puts all three back.
class FeedbackMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder comes from the scripted program; if it were empty, the Documents path below would
    // become "/Documents" at the file system's root.
    ASSERT_FALSE(program_.folder().empty());
    dir_ = program_.folder();
    documents_ = dir_ + "/Documents";
    std::filesystem::create_directories(documents_);
    services_.documents = documents_;
    // Every mail step the tests make runs this scripted program in place of a real composer, so
    // the arguments it was handed can be read back afterwards.
    cSendFeedbackMailiOSProcess::SetComposerSettings(ScriptedMailProgram::settings(program_.path()));
    // The game config is global and shared with other tests, so the old address and title are kept
    // here for TearDown to restore.
    keptAddress_ = gGameConfig.feedbackMail;
    keptTitle_ = gGameConfig.titleName;
    gGameConfig.feedbackMail = "support@example.com";
    gGameConfig.titleName = "Pinball";
  }
  void TearDown() override {
    cSendFeedbackMailiOSProcess::SetComposerSettings(Host::MailComposer::Settings());
    gGameConfig.feedbackMail = keptAddress_;
    gGameConfig.titleName = keptTitle_;
    // The process manager is global; a few more updates run once the composer settings are back to
    // their defaults.
    for (int i = 0; i < 10; ++i) PlatformLib::gProcessManager.Update();
  }

  // Runs a mail step until it ends (its program runs in real time).
  static bool RunToEnd(cSendFeedbackMailiOSProcess& step) {
    // The scripted program is a real process, so the wait is bounded by a wall-clock deadline
    // rather than by a count of updates; the result is false if the step is still unfinished when
    // the deadline passes.
    const JyTest::RealDeadline deadline;
    while (step.GetState() != PlatformLib::eProcessState::Finished && !deadline.passed()) {
      PlatformLib::gProcessManager.Update();
      std::this_thread::yield();
    }
    return step.GetState() == PlatformLib::eProcessState::Finished;
  }
  std::vector<std::string> arguments() const { return program_.arguments(); }
  // Collects the value that follows each "--attach" flag; because i + 1 must stay inside the list,
  // a flag in last place with no value after it is skipped.
  static std::vector<std::string> attachmentsOf(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--attach") out.push_back(args[i + 1]);
    return out;
  }

  AppTest::FakePlatformServices services_;
  ScriptedMailProgram program_;
  std::string dir_, documents_;
  Jy::String keptAddress_, keptTitle_;
};

TEST_F(FeedbackMailTest, TheComposerGetsTheAddressTheDetailsAndTheTextLogs) {
  // b.txt is written before a.txt, yet the expected attachments list a.txt first, so they are
  // ordered by name; notes.log and the folder named folder.txt are left out.
  std::ofstream(documents_ + "/b.txt") << "second";
  std::ofstream(documents_ + "/a.txt") << "first";
  std::ofstream(documents_ + "/notes.log") << "not a text log";
  std::filesystem::create_directories(documents_ + "/folder.txt");
  PlatformLib::PPtr<cSendFeedbackMailInternalProcess> made = cSendFeedbackMailiOSProcess::Make();
  auto& step = static_cast<cSendFeedbackMailiOSProcess&>(*made);
  ASSERT_TRUE(RunToEnd(step));
  EXPECT_TRUE(step.Composed());
  EXPECT_TRUE(step.HandedOver());
  const std::vector<std::string> args = arguments();
  ASSERT_GE(args.size(), 6u);
  EXPECT_EQ(args.back(), "support@example.com");
  EXPECT_EQ(args[1], "--subject");
  EXPECT_EQ(args[2], "Feedback");
  EXPECT_EQ(attachmentsOf(args), (std::vector<std::string>{documents_ + "/a.txt", documents_ + "/b.txt"}));
  PlatformLib::System& system = *PlatformLib::System::Get();
  // The expected body is built from the same system calls the step reads, so it holds on any
  // machine; it stops at "UserID:" because the user id's value is not checked.
  const std::string body =
      "GameTitle:Pinball\nGameVersion:" + std::to_string(gGameConfig.programVersion) +
      "\nDeviceType:" + std::string(system.GetDeviceName().data, system.GetDeviceName().length) +
      "\nOSVersion:" + std::string(system.GetOSVersion().data, system.GetOSVersion().length) +
      "\nDeviceID:" + std::to_string(system.GetDeviceID()) + "\nUserID:";
  ASSERT_EQ(args[3], "--body");
  // rfind with position 0 is a prefix test: the body must begin exactly with these lines, and of
  // the rest only the AppID line is looked for.
  EXPECT_EQ(args[4].rfind(body, 0), 0u) << args[4];
  EXPECT_NE(args[4].find("\nAppID:3676\n"), std::string::npos) << args[4];
}

TEST_F(FeedbackMailTest, WithoutTextLogsTheMailHasNoAttachments) {
  std::ofstream(documents_ + "/save.dat") << "x";
  // TextLogs gives an empty list both for a folder holding no .txt file and for a folder that does
  // not exist.
  EXPECT_TRUE(cSendFeedbackMailiOSProcess::TextLogs(documents_).empty());
  EXPECT_TRUE(cSendFeedbackMailiOSProcess::TextLogs(dir_ + "/missing").empty());
  PlatformLib::PPtr<cSendFeedbackMailInternalProcess> made = cSendFeedbackMailiOSProcess::Make();
  auto& step = static_cast<cSendFeedbackMailiOSProcess&>(*made);
  ASSERT_TRUE(RunToEnd(step));
  EXPECT_TRUE(step.Composed());
  EXPECT_TRUE(attachmentsOf(arguments()).empty());
  EXPECT_EQ(arguments().back(), "support@example.com");
}

// No address, no display or an address the composer would not take: the
// step ends at once and no program runs.
TEST_F(FeedbackMailTest, WithoutAWayToSendThereIsNoMail) {
  struct Case {
    const char* address;
    bool display;
  };
  // Each case changes one thing from the fixture's working setup: an empty address, no DISPLAY
  // variable, or an address that begins with '-'.
  for (const Case c : {Case{"", true}, Case{"support@example.com", false}, Case{"-x@example.com", true}}) {
    gGameConfig.feedbackMail = c.address;
    if (!c.display) ScriptedMailProgram::Environment().erase("DISPLAY");
    PlatformLib::PPtr<cSendFeedbackMailInternalProcess> made = cSendFeedbackMailiOSProcess::Make();
    auto& step = static_cast<cSendFeedbackMailiOSProcess&>(*made);
    // No deadline loop is needed here: after two updates the step must already be finished,
    // because no program is started.
    PlatformLib::gProcessManager.Update();
    PlatformLib::gProcessManager.Update();
    EXPECT_EQ(step.GetState(), PlatformLib::eProcessState::Finished) << c.address;
    EXPECT_FALSE(step.Composed());
    EXPECT_FALSE(program_.ran());
    // DISPLAY is put back at the end of every pass, so the next case and later tests find it set.
    ScriptedMailProgram::Environment()["DISPLAY"] = ":0";
  }
}

}  // namespace

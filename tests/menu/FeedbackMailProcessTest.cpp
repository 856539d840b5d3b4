// The contact-support question before the mail: only a chosen "CONTINUE"
// makes the platform's mail step; cancel, a box closed without a choice and
// Back make none.
#include "menu/FeedbackMail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "menu/GUIMsgBoxProcess.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/menu/MsgBoxTestPresenter.h"

namespace {

// The platform's mail step as a test: it counts its making and ends.
class CountedMailStep final : public cSendFeedbackMailInternalProcess {
 public:
  // Counts every Make call. Each case resets it before building its process.
  static inline int made = 0;
  static PlatformLib::PPtr<cSendFeedbackMailInternalProcess> Make() {
    ++made;
    PlatformLib::PPtr<cSendFeedbackMailInternalProcess> step(new CountedMailStep);
    // The step is started here, and OnWork returns true, so it ends in its first update.
    step->Start();
    return step;
  }

 protected:
  bool OnWork(double) override { return true; }
};

class FeedbackMailProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTable_ = StringTable::sInstance;
    // Each key's text is the key itself, so the box text read back is the key, as the check on the
    // shown text expects.
    for (const char* key : {"CONTACT_SUPPORT_AYS", "CONTINUE", "MBCANCEL"}) {
      Jy::Ucs2 text;
      text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      table_.addData(key, text);
    }
    table_.sort();
    StringTable::sInstance = &table_;
    // The previous maker is kept for TearDown. The counter is reset after the swap.
    previous_ = cSendFeedbackMailInternalProcess::SetMaker(&CountedMailStep::Make);
    CountedMailStep::made = 0;
  }
  void TearDown() override {
    // Boxes are settled before the maker and table are restored, so nothing still running uses the
    // test's maker or strings.
    MsgBoxTest::ScopedPresenter::Settle();
    cSendFeedbackMailInternalProcess::SetMaker(previous_);
    StringTable::sInstance = savedTable_;
  }

  MsgBoxTest::ScopedPresenter presenter_;
  StringTable table_;
  StringTable* savedTable_ = nullptr;
  cSendFeedbackMailInternalProcess::Maker previous_ = nullptr;
};

TEST_F(FeedbackMailProcessTest, OnlyContinueMakesTheMailStep) {
  struct Case {
    std::uint8_t result;
    int mails;
  };
  // Only result 0 makes one mail step. Button 1, a box closed without a choice and Back make none.
  const Case cases[] = {
      {0, 1}, {1, 0}, {cGUIMsgBoxInstance::resultClosed, 0}, {cGUIMsgBoxInstance::resultBack, 0}};
  for (const Case& c : cases) {
    CountedMailStep::made = 0;
    PlatformLib::PPtr<cSendFeedbackMailProcess> process(new cSendFeedbackMailProcess);
    // Five updates let the new process open its question box.
    MsgBoxTest::ScopedPresenter::Run(5);
    cGUIMsgBoxInstance* box = presenter_.layer->current.Get();
    ASSERT_NE(box, nullptr);
    std::string text;
    // Each UTF-16 unit is narrowed to a char, which is exact for these ASCII texts.
    for (std::int32_t i = 0; i < box->text.length; ++i) text += static_cast<char>(box->text.data[i]);
    EXPECT_EQ(text, "CONTACT_SUPPORT_AYS");
    EXPECT_EQ(CountedMailStep::made, 0) << "nothing before the answer";
    ASSERT_TRUE(MsgBoxTest::End(box, c.result));
    MsgBoxTest::ScopedPresenter::Run(5);
    EXPECT_EQ(process->GetState(), PlatformLib::eProcessState::Finished) << int(c.result);
    EXPECT_EQ(CountedMailStep::made, c.mails) << int(c.result);
    // Once the mail step is made, the process no longer holds its message-box process.
    EXPECT_TRUE(process->GetMsgBoxProcess() == nullptr || c.mails == 0);
  }
}

}  // namespace

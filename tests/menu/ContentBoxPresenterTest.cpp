/*
 * Checks gGUIContentBoxPresenter's Ask, Wait and Progress calls, which return a cContentBox handle
 * whose box reaches the message-box service only after a process-manager update. Each frame
 * advances a virtual clock before that update, so minimum display times are tested in simulated
 * milliseconds. The MsgBoxTest helpers read the boxes the test presenter holds and end them as a
 * player's choice would.
 */
#include "menu/ContentBoxPresenter.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIProgressWaitMsgBox.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/menu/MsgBoxTestPresenter.h"

namespace {

class ContentBoxPresenterTest : public ::testing::Test {
 protected:
  // The handler is destroyed first, then twenty frames let the processes it ended finish before
  // the next test starts.
  void TearDown() override {
    cGUIMsgBoxHandler::Destroy();
    Frames(20);
  }
  // Each frame is one clock step followed by one update, so n frames move time by n times the
  // step. With the default of 100 ms, ten frames make one second.
  void Frames(int n, std::int64_t milliseconds = 100) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMilliseconds(milliseconds);
      PlatformLib::gProcessManager.Update();
    }
  }
  Jy::ScopedVirtualClock clock;
  MsgBoxTest::ScopedPresenter presenter;
};

TEST_F(ContentBoxPresenterTest, AQuestionAnswersWithTheChosenButtonsId) {
  struct Case {
    std::int32_t ended;
    std::int32_t result;
  };
  // Ending with button id 0 or 1 reports that id. A box closed without a choice reports kNoButton.
  const Case cases[] = {{0, 0}, {1, 1}, {cGUIDefaultMsgBoxInstance::resultClosed, cContentBox::kNoButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ended);
    PlatformLib::PPtr<cContentBox> box =
        gGUIContentBoxPresenter.Ask("AYS_DELETE_TABLE", 0, 1, {{"DELETE_TABLE", 0}, {"GUI_NO", 1}});
    EXPECT_EQ(box->GetResult(), cContentBox::kOpen);
    // The box is only held by the presenter after one update.
    Frames(1);
    ASSERT_EQ(MsgBoxTest::HeldCount(), 1);
    cGUIDefaultMsgBoxInstance* shown = MsgBoxTest::Held(0);
    ASSERT_EQ(shown->GetButtonCount(), 2);
    EXPECT_EQ(shown->GetButton(1).textKey, Jy::PureString("GUI_NO"));
    EXPECT_EQ(shown->priority, 1);
    EXPECT_FALSE(box->IsClosed());
    ASSERT_TRUE(MsgBoxTest::End(shown, c.ended));
    EXPECT_TRUE(box->IsClosed());
    EXPECT_EQ(box->GetResult(), c.result);
    // These frames let the ended box leave the presenter so the next case finds it empty again.
    Frames(2);
  }
}

TEST_F(ContentBoxPresenterTest, AWaitBoxStaysItsMinimumTimeOnceInvalidated) {
  PlatformLib::PPtr<cContentBox> box = gGUIContentBoxPresenter.Wait("PLEASEWAIT", 1.0f, 0, 10, "MBCANCEL");
  Frames(1);
  ASSERT_EQ(MsgBoxTest::HeldCount(), 1);
  EXPECT_EQ(MsgBoxTest::Held(0)->GetButton(0).textKey, Jy::PureString("MBCANCEL"));
  box->Invalidate(false);
  // Five frames of 100 ms are 0.5 s, short of the 1.0 s minimum passed to Wait.
  Frames(5);  // half a second
  EXPECT_EQ(MsgBoxTest::HeldCount(), 1) << "shown for less than its second";
  // Six more frames make 1.1 s since Invalidate, past the minimum, so the box goes.
  Frames(6);
  EXPECT_EQ(MsgBoxTest::HeldCount(), 0);
  EXPECT_TRUE(box->IsClosed());
}

TEST_F(ContentBoxPresenterTest, AProgressBoxShowsItsBarAndReportsItsCancelButton) {
  const std::uint16_t text[] = {'D', 'L'};
  PlatformLib::PPtr<cContentBox> box =
      gGUIContentBoxPresenter.Progress(Jy::PureUcs2(text, 2), 0.0f, 0, "MBCANCEL");
  Frames(1);
  ASSERT_EQ(MsgBoxTest::HeldCount(), 1);
  auto* shown = static_cast<cGUIProgressWaitMsgBox::cProgressMsgBoxInstance*>(MsgBoxTest::Held(0));
  EXPECT_EQ(shown->text.length, 2);
  box->SetProgress(0.25f);
  EXPECT_FLOAT_EQ(shown->progress, 0.25f);
  // A value above 1 is clamped to 1.0 on the shown bar.
  box->SetProgress(7.0f);
  EXPECT_FLOAT_EQ(shown->progress, 1.0f);
  EXPECT_FALSE(box->IsCancelPressed());
  ASSERT_TRUE(MsgBoxTest::End(shown, 0));
  Frames(1);
  // The press is only reported after a frame has passed since End.
  EXPECT_TRUE(box->IsCancelPressed());
  // Dropping the box after the press leaves nothing behind that points to it.
  box = PlatformLib::PPtr<cContentBox>();
  Frames(2);
}

}  // namespace

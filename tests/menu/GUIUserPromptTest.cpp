#include "menu/GUIUserPrompt.h"

#include <gtest/gtest.h>

#include "menu/GUIMsgBox.h"
#include "platformlib/process/ProcessManager.h"

namespace {

void runProcesses() {
  for (int i = 0; i < 20; ++i) PlatformLib::gProcessManager.Update();
}

class GUIUserPromptTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gGUIMsgBoxHandler.CloseAll();
    runProcesses();
  }
};

TEST_F(GUIUserPromptTest, AnsweringTheBoxClosesThePrompt) {
  PlatformLib::PPtr<cUserPrompt> prompt = gGUIUserPromptPresenter.Show("PLEASEWAIT", "MBCANCEL");
  ASSERT_FALSE(prompt.IsNull());
  EXPECT_FALSE(prompt->IsClosed());
  runProcesses();
  ASSERT_EQ(gGUIMsgBoxHandler.GetOpenCount(), 1);
  cGUIDefaultMsgBoxInstance* box = gGUIMsgBoxHandler.GetOpenBox(0);
  ASSERT_EQ(box->GetButtonCount(), 1);
  EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("MBCANCEL"));
  EXPECT_FALSE(prompt->IsClosed());
  ASSERT_TRUE(gGUIMsgBoxHandler.EndMsgBox(box, 0));
  EXPECT_TRUE(prompt->IsClosed());
  // The process has finished and been dropped by the manager; the prompt
  // still answers.
  runProcesses();
  EXPECT_TRUE(prompt->IsClosed());
  prompt->Close();
  EXPECT_EQ(gGUIMsgBoxHandler.GetOpenCount(), 0);
}

TEST_F(GUIUserPromptTest, ClosingTakesTheBoxAwayBeforeOrAfterItOpened) {
  for (const bool openFirst : {false, true}) {
    SCOPED_TRACE(openFirst);
    PlatformLib::PPtr<cUserPrompt> prompt = gGUIUserPromptPresenter.Show("GO_ONLINE", "MBOK");
    if (openFirst) {
      runProcesses();
      ASSERT_EQ(gGUIMsgBoxHandler.GetOpenCount(), 1);
    }
    prompt->Close();
    EXPECT_TRUE(prompt->IsClosed());
    runProcesses();
    EXPECT_EQ(gGUIMsgBoxHandler.GetOpenCount(), 0);
    EXPECT_TRUE(prompt->IsClosed());
  }
}

TEST_F(GUIUserPromptTest, TheOnlineProcessesReachThePresenterOnceInstalled) {
  cUserPromptPresenter* previous = SetUserPromptPresenter(&gGUIUserPromptPresenter);
  PlatformLib::PPtr<cUserPrompt> prompt = ShowUserPrompt("SIGNIN_GAMECENTER", "MBOK");
  SetUserPromptPresenter(previous);
  ASSERT_FALSE(prompt.IsNull());
  runProcesses();
  EXPECT_EQ(gGUIMsgBoxHandler.GetOpenCount(), 1);
  prompt->Close();
}

}  // namespace

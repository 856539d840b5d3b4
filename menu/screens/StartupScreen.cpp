#include "menu/screens/StartupScreen.h"

#include "content/TableInfoHolder.h"
#include "gui/GUILog.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "shell/GameFlow.h"

RTI_DEFINE_CLASS(cStartupScreen)
void cStartupScreen::InitClass(cClassRTIBase* rti, cStartupScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
}

cStartupScreen::cStartupScreen() {
  // The first screen of the run: nowhere to go back or home to.
  mUseBackButton = false;
  mUseHomeButton = false;
}

void cStartupScreen::OnInitialize(Jy::LoadRepository&) {
  if (mScreen == nullptr || mComponents == nullptr) return;
  mPlay = new cButtonSetButton(mComponents, mScreen->GetMovie(), "Root.Play", kPlayId, 0.0f);
  mQuit = new cButtonSetButton(mComponents, mScreen->GetMovie(), "Root.Quit", kQuitId, 0.1f);
}

void cStartupScreen::OnPostInitialize() {
  cDelayedActivationScreen::OnPostInitialize();
  if (mNavigation != nullptr && mPlay != nullptr) mNavigation->mFirst = &mPlay->GetNavNode();
  if (mScreen != nullptr) mScreen->AutoRegisterTouchableComponents(true);
}

std::int32_t cStartupScreen::TableToPlay() {
  if (gActiveTableID != -1) return gActiveTableID;
  for (const Jy::SharedPointer<cTableInfoBase>& record : gTableInfoHolder.tables) {
    if (record.get() != nullptr && record->IsStartable() &&
        record->GetTableInfo(cTableInfoBase::kStateInstalled))
      return record->contextId;
  }
  return -1;
}

void cStartupScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (event != 0) return;
  if (componentId == kPlayId) {
    const std::int32_t table = TableToPlay();
    if (table == -1) {
      JY_LOG(log_gui, Jy::logWarning, "no table can be started");
      return;
    }
    ChangeToGame(table, 0, cTableInfoBase::kStateInstalled, false);
  } else if (componentId == kQuitId) {
    auto* box = new cGUIMsgBoxProcess(Jy::PureString("AYS_EXIT"), 4, 1, 0, nullptr);
    box->AddFunction("MBYES", 0,
                     cGUIMsgBoxProcess::Callback::create<cStartupScreen, &cStartupScreen::OnQuitYes>(*this),
                     0);
    box->AddFunction("MBNO", 1, {}, 0);
  }
}

void cStartupScreen::OnQuitYes(cGUIMsgBoxProcess*) { gameFlow.quit(); }

void EnsureMenuScreenClassesLinked() {
  // The screens are named only in the menus' data.
  (void)&cStartupScreen::s_ClassRTI;
  (void)&cLoadingScreen::s_ClassRTI;
  (void)&cDelayedActivationScreen::s_ClassRTI;
}

#include "menu/PopUpMessageBoxAtStartUpProcess.h"

#include "content/PushNotificationManager.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "gui/GUI.h"
#include "gui/screens/GUIScreen.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/Singleton.h"
#include "telemetry/SessionEvents.h"

cPopUpMessageBoxAtStartUpProcess::cPopUpMessageBoxAtStartUpProcess(bool showTip)
    : Process("cPopUpMessageBoxAtStartUpProcess", true), mShowTip(showTip) {}

cPopUpMessageBoxAtStartUpProcess::~cPopUpMessageBoxAtStartUpProcess() = default;

bool cPopUpMessageBoxAtStartUpProcess::CollectionShownAndSignedIn() {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName("Screens");
  const auto* screens = dynamic_cast<const GUI::cGUIScreenCollection*>(layer.get());
  if (screens == nullptr || screens->mCurrent == nullptr) return false;
  return screens->mCurrent->GetName() == Jy::PureString("CollectionScreen") && gVELMORGameServer.IsSignedIn();
}

bool cPopUpMessageBoxAtStartUpProcess::OnWork(double) {
  switch (mState) {
    case StateWaitForCollection:
      if (CollectionShownAndSignedIn()) mState = StateWaitForQuiet;
      return false;
    case StateWaitForQuiet:
      // Never over a notification or another box.
      if (PlatformLib::Singleton<cJXPushNotificationManager>::Get()->IsNotificationPending() ||
          cGUIMsgBoxHandler::IsAnyActive())
        return false;
      mState = StateDone;
      if (mShowTip) ShowTip();
      return false;
    case StateShowing:
      if (mMsgBox.IsNull() || mMsgBox->GetState() == PlatformLib::eProcessState::Finished ||
          mMsgBox->GetState() == PlatformLib::eProcessState::Stopped) {
        mMsgBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
        mState = StateDone;
      }
      return false;
    default:
      return true;
  }
}

void cPopUpMessageBoxAtStartUpProcess::ShowTip() {
  const VODHandler::sStartTip& tip = gVODHandler.GetStartTip();
  if (tip.quanty < 1) return;
  const UserProfileAAValues& aa = userProfile.aa.values;
  // A brand-new player (first start, no game finished yet) sees only the tips
  // meant for new players.
  if (tip.showToNewUsers == 0 && aa.flags[UserProfileAASection::kFirstStartFlag] == 1 &&
      aa.ratingCounter == 0)
    return;
  // A tip for a table is not shown here: asked first, so that it uses up
  // none of its showings unseen.
  if (tip.tableId != -1) return;
  if (!userProfile.checkStartTip(tip.stamp, tip.quanty)) return;
  mState = StateShowing;
  PlatformLib::Singleton<cJXPushNotificationManager>::Get()->SetLastStartTipInfo(Jy::PureString(tip.key));
  mMsgBox =
      PlatformLib::PPtr<cGUIMsgBoxProcess>(new cGUIMsgBoxProcess(Jy::PureString(tip.key), 2, 1, 0, nullptr));
  mMsgBox->AddFunction("CONTINUE", 1, cGUIMsgBoxProcess::Callback(), 0);
  // No table; form 0, a plain message box.
  cStartPopUpOpened(-1, 0).Trigger();
  // The showing counts even when the game is closed over the tip.
  userProfile.forceWrite(true);
  WaitForProcess(mMsgBox.Get(), PlatformLib::eSubProcessFinishTask::Work,
                 PlatformLib::eSubProcessFinishTask::Work, PlatformLib::eSubProcessFinishTask::Work);
}

bool cPopUpMessageBoxAtStartUpProcess::OnStop(double) {
  std::uint8_t& firstStart = userProfile.aa.values.flags[UserProfileAASection::kFirstStartFlag];
  if (firstStart == 1) {
    firstStart = 0;
    userProfile.forceWrite(true);
  }
  return true;
}

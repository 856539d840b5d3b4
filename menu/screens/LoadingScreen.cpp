#include "menu/screens/LoadingScreen.h"

#include "gui/GUILog.h"
#include "menu/GUISkinHandler.h"
#include "shell/GameFlow.h"

RTI_DEFINE_CLASS(cLoadingScreen)
void cLoadingScreen::InitClass(cClassRTIBase* rti, cLoadingScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
}

cLoadingScreen::cLoadingScreen() {
  mUseBackButton = false;
  mUseHomeButton = false;
}

cLoadingScreen::~cLoadingScreen() { delete mObject; }

void cLoadingScreen::SetGFObject(GameFlowObject* object) {
  if (object == mObject) return;
  delete mObject;
  mObject = object;
  mStarted = false;
}

void cLoadingScreen::Activate(std::int32_t flags) {
  cDelayedActivationScreen::Activate(flags);
  mStarted = false;
}

void cLoadingScreen::OnUpdate(float) {
  if (mObject == nullptr || mStarted) return;
  // A change under way, or a menu skin still loading, waits a frame.
  if (gameFlow.isChanging() || !gGUISkinHandler.IsGuiSkinChangePrepared()) return;
  GameFlowObject* object = mObject;
  mObject = nullptr;
  mStarted = true;
  gameFlow.changeTo(object);
}

bool cLoadingScreen::StartOn(GUI::cGUIScreenCollection& collection, GameFlowObject* object) {
  if (object == nullptr) return false;
  GUI::cGUIScreen* screen = collection.GetScreenByName(kScreenName);
  auto* loading = screen != nullptr ? dynamic_cast<cLoadingScreen*>(screen->GetHandler()) : nullptr;
  if (loading == nullptr) {
    JY_LOG(log_gui, Jy::logError, "the screen layer has no %n: the game state does not change", kScreenName);
    delete object;
    return false;
  }
  loading->SetGFObject(object);
  collection.NavForward(kScreenName, 0, 0);
  return true;
}

#include "menu/GUIPauseMenuObject.h"

#include "jy/core/Log.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIStarterObject.h"
#include "shell/GameFlow.h"
#include "table/Controller.h"

bool cGUIPauseMenuObject::CreateFrom(const Jy::PureString& cfg) {
  Jy::TextFileMessages messages;
  if (mConfig.eloadFromFile(cfg, messages)) return true;
  mConfig.destroy();
  return false;
}

void cGUIPauseMenuObject::destroy() {
  mPaused = false;
  mRestartRequested = false;
  mPostInitialized = false;
  mHotseatResultCount = 0;
  ResetNotify();
}

void cGUIPauseMenuObject::process(float) {
  if (!mPaused) return;
  const std::uint32_t pressed = controller.activeNode->buttonsPressed;
  if ((pressed & kRestartButton) != 0) {
    mRestartRequested = true;
    mPaused = false;
  } else if ((pressed & kConfirmButton) != 0) {
    mPaused = false;
  }
}

void cGUIPauseMenuObject::ChangeToMainMenu() {
  mPaused = false;
  if (!gameFlow.isChanging()) gameFlow.changeTo(new cGUIStarterObject());
}

bool cGUIPauseMenuObject::TakeRestartRequest() {
  const bool requested = mRestartRequested;
  mRestartRequested = false;
  return requested;
}

bool cGUIPauseMenuObject::messageBoxShown() { return gGUIMsgBoxHandler.GetOpenCount() > 0; }

void cGUIPauseMenuObject::showHotseatResults(const HotseatResult* results, std::int32_t count) {
  mHotseatResultCount = count < 0 ? 0 : (count > kMaxHotseatResults ? kMaxHotseatResults : count);
  for (std::int32_t i = 0; i < mHotseatResultCount; ++i) mHotseatResults[i] = results[i];
}

#include "menu/GUIPauseMenuObject.h"

#include "gui/GUI.h"
#include "jy/core/Log.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIStarterObject.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "table/Controller.h"

bool cGUIPauseMenuObject::CreateFrom(const Jy::PureString& cfg) {
  Jy::TextFileMessages messages;
  if (mConfig.eloadFromFile(cfg, messages)) return true;
  mConfig.destroy();
  return false;
}

void cGUIPauseMenuObject::upload() {
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) mPlanes.initialize(*context);
}

void cGUIPauseMenuObject::postInitialize() {
  mPostInitialized = true;
  mInGameGUI.Activate(0);
}

void cGUIPauseMenuObject::OnResolutionChanged() {
  ++mResolutionChanges;
  if (mInGameGUI.IsActive()) mInGameGUI.OnResolutionChanged();
  GUI::gGUI.OnResolutionChanged();
}

void cGUIPauseMenuObject::removeFrom() { mPlanes.destroy(); }

void cGUIPauseMenuObject::destroy() {
  mInGameGUI.Deactivate(0);
  mInGameGUI.SetTable(nullptr, nullptr);
  mPaused = false;
  mRestartRequested = false;
  mPostInitialized = false;
  mHotseatResultCount = 0;
  ResetNotify();
}

void cGUIPauseMenuObject::process(float dt) {
  // The HUD follows the pause screens a frame step behind.
  const bool hudWanted = !mPaused && !mTableGUIHidden;
  if (mPostInitialized && hudWanted && !mInGameGUI.IsActive()) mInGameGUI.Activate(0);
  if (!hudWanted && mInGameGUI.IsActive()) mInGameGUI.Deactivate(0);
  GUI::gGUI.Process(dt);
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
  if (!gameFlow.isChanging()) gameFlow.changeTo(MakeMainMenuFlowObject());
}

bool cGUIPauseMenuObject::TakeRestartRequest() {
  const bool requested = mRestartRequested;
  mRestartRequested = false;
  return requested;
}

void cGUIPauseMenuObject::prerender() {
  if (mInGameGUI.IsActive()) mInGameGUI.PreRender();
  GUI::gGUI.PreRender();
}

std::uint32_t cGUIPauseMenuObject::GetRenderTargetFlags() const {
  const std::uint32_t flags = mPaused ? kCoveringMenus : kPrimaryTarget;
  return cGUIMsgBoxHandler::IsAnyActive() ? flags | kMessageBoxOpen : flags;
}

void cGUIPauseMenuObject::RenderGUIToPrimary(std::uint32_t flags) {
  mRenderTargetFlags = flags;
  if ((flags & kPrimaryTarget) == 0) return;
  Jy::Graphics* graphics = displayManager.mGraphics.get();
  if (mPaused) {
    // In place of the pause screens, which cover the display: the table as
    // it stands, shaded.
    if (Table* table = mInGameGUI.GetTable(); table != nullptr && graphics != nullptr) {
      table->render(TableRenderTarget::screen);
      graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
      mPlanes.fill(*graphics, {0, 0, displayManager.mWidth, displayManager.mHeight},
                   Jy::ColorRgba4f{0.0f, 0.0f, 0.0f, 1.0f - kPauseShade}, displayManager.mWidth,
                   displayManager.mHeight);
    }
  } else if (mInGameGUI.IsActive()) {
    mInGameGUI.Render(mPlanes);
  }
  displayManager.calculatePostEffect();
}

bool cGUIPauseMenuObject::messageBoxShown() { return cGUIMsgBoxHandler::IsAnyActive(); }

void cGUIPauseMenuObject::showHotseatResults(const HotseatResult* results, std::int32_t count) {
  mHotseatResultCount = count < 0 ? 0 : (count > kMaxHotseatResults ? kMaxHotseatResults : count);
  for (std::int32_t i = 0; i < mHotseatResultCount; ++i) mHotseatResults[i] = results[i];
}

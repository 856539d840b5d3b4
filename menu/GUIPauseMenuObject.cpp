#include "menu/GUIPauseMenuObject.h"

#include "gui/GUI.h"
#include "jy/core/Log.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIStarterObject.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/MenuTableGame.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "table/Controller.h"

namespace {
// The factory-settings warning's box: flags and priority.
constexpr std::uint32_t kFactoryWarningFlags = 4;
constexpr std::int8_t kFactoryWarningPriority = 1;
constexpr std::int32_t kOperatorMenuButton = 1;
}  // namespace

cGUIPauseMenuObject::~cGUIPauseMenuObject() { ForgetFactoryWarning(); }

void cGUIPauseMenuObject::upload() {
  // The GUI library takes uploads on the main thread only.
  if (cLOMGUIParamHolder* params = cLOMGUIParamHolder::Current())
    mLayers.initialize(params->GetUploadRepository());
  mLayers.upload();
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) mPlanes.initialize(*context);
}

void cGUIPauseMenuObject::postInitialize() {
  mLayers.postInitialize();
  mPostInitialized = true;
  mInGameGUI.Activate(0);
}

void cGUIPauseMenuObject::OnResolutionChanged() {
  ++mResolutionChanges;
  if (mInGameGUI.IsActive()) mInGameGUI.OnResolutionChanged();
  GUI::gGUI.OnResolutionChanged();
}

void cGUIPauseMenuObject::removeFrom() {
  mLayers.removeFrom();
  mPlanes.destroy();
}

void cGUIPauseMenuObject::destroy() {
  // The question is the table's: it goes with it rather than showing over
  // the menus.
  if (cGUIMsgBoxProcess* box = mFactoryWarning.Get();
      box != nullptr && !box->IsCanceled() && (box->GetStep() < 1 || box->GetBox()->IsOpen()))
    box->Invalidate(true);
  ForgetFactoryWarning();
  mLayers.destroy();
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
  // The boxes draw over the finished picture, and only while one is open:
  // the table's own frames stay as they are.
  if ((flags & kMessageBoxOpen) == 0) return;
  if (graphics != nullptr) graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
  mLayers.RenderGUIToPrimaryAfterPost(static_cast<std::int32_t>(flags));
}

bool cGUIPauseMenuObject::messageBoxShown() { return cGUIMsgBoxHandler::IsAnyActive(); }

void cGUIPauseMenuObject::showHotseatResults(const HotseatResult* results, std::int32_t count) {
  mHotseatResultCount = count < 0 ? 0 : (count > kMaxHotseatResults ? kMaxHotseatResults : count);
  for (std::int32_t i = 0; i < mHotseatResultCount; ++i) mHotseatResults[i] = results[i];
}

bool cGUIPauseMenuObject::openFactorySettingsWarning() {
  // Before the menu shows, the table asks again next frame.
  if (!mPostInitialized) return false;
  ForgetFactoryWarning();
  auto* box = new cGUIMsgBoxProcess(Jy::PureString("NOT_FACTORY_SETTINGS_POPUP"), kFactoryWarningFlags,
                                    kFactoryWarningPriority, 0, nullptr);
  box->AddFunction("MBOK", 0, {}, 0);
  box->AddFunction(
      "OPERATOR_MENU", kOperatorMenuButton,
      cGUIMsgBoxProcess::Callback::create<cGUIPauseMenuObject, &cGUIPauseMenuObject::OnOperatorMenuChosen>(
          *this),
      0);
  mFactoryWarning = box;
  return true;
}

void cGUIPauseMenuObject::OnOperatorMenuChosen(cGUIMsgBoxProcess*) {
  if (cMenuTableGame* game = cMenuTableGame::Current()) game->OpenOperatorMenu();
}

void cGUIPauseMenuObject::ForgetFactoryWarning() {
  // The box may outlive the table: it must not call back into this menu.
  if (cGUIMsgBoxProcess* box = mFactoryWarning.Get()) box->ForgetDelegates();
  mFactoryWarning = PlatformLib::PPtr<cGUIMsgBoxProcess>();
}

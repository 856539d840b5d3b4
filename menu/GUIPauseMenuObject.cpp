#include "menu/GUIPauseMenuObject.h"

#include "gui/ClassRTIObjectPtr.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/screens/GUIScreen.h"
#include "jy/core/Log.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUISFX.h"
#include "menu/GUIStarterObject.h"
#include "menu/HeldTableView.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMInfoPaneInterface.h"
#include "menu/LOMScreenLayerInterface.h"
#include "menu/MenuTableGame.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/HSResultScreen.h"
#include "menu/screens/LoadingScreen.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "table/Controller.h"
#include "telemetry/MetricStat.h"

namespace {
// The factory-settings warning's box: flags and priority.
constexpr std::uint32_t kFactoryWarningFlags = 4;
constexpr std::int8_t kFactoryWarningPriority = 1;
constexpr std::int32_t kOperatorMenuButton = 1;
// The game types whose pause screens differ.
constexpr std::int32_t kOnlineMultiplay = 1;
constexpr std::int32_t kSplitScreen = -1;
}  // namespace

cGUIPauseMenuObject::cGUIPauseMenuObject() = default;

cGUIPauseMenuObject::~cGUIPauseMenuObject() { ForgetFactoryWarning(); }

void cGUIPauseMenuObject::upload() {
  // The GUI library takes uploads on the main thread only.
  if (cLOMGUIParamHolder* params = cLOMGUIParamHolder::Current())
    mLayers.initialize(params->GetUploadRepository());
  mLayers.upload();
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) {
    mPlanes.initialize(*context);
    mHeldPicture.initialize(*context);
  }
}

void cGUIPauseMenuObject::postInitialize() {
  mLayers.postInitialize();
  mPostInitialized = true;
  // The HUD, on over the running table; a menu without one runs the table
  // all the same.
  const Jy::SharedPointer<GUI::cGUILayer> hud = GUI::gGUI.GetGUILayerByName(Jy::PureString("InGameGUI"));
  mHud = dynamic_cast<cInGameUIInterface*>(hud.get());
  if (cInGameGUILayer2* layer = GetInGameGUI()) layer->SetTable(mTable, mMetaGame);
  if (mHud != nullptr) mHud->Activate(0);
  FireHudEvent(true);
  FindLayers();
  mTableGuide = false;
  mLayersPosted = true;
}

void cGUIPauseMenuObject::FindLayers() {
  ForgetLayers();
  // Every screen collection of the root starts closed over a running table;
  // the last main screen layer is the pause menu's.
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetLayers()) {
    auto* collection = dynamic_cast<GUI::cGUIScreenCollection*>(layer.get());
    if (collection == nullptr) continue;
    if (auto* screens = dynamic_cast<cLOMScreenLayer*>(collection)) {
      const cObjectPtr view =
          cObjectPtr(screens, screens->GetClass()).GetInterface(&cLOMScreenLayerInterface::s_ClassRTI);
      if (view.mObject != nullptr &&
          static_cast<cLOMScreenLayerInterface*>(view.mObject)->IsMainScreenLayer())
        mMainScreenLayer = Jy::SharedPointer<cLOMScreenLayer>(screens);
    }
    if (collection->IsActive()) collection->Deactivated();
  }
  if (cLOMScreenLayer* screens = mMainScreenLayer.get()) {
    mSkinOnlyScreen = screens->GetScreenByName("SkinOnlyScreen");
  } else if (!mNoScreensLogged) {
    mNoScreensLogged = true;
    JY_LOG(log_gui, Jy::logNotice,
           "the pause menu has no main screen layer: the table pauses under its own shade");
  }
}

void cGUIPauseMenuObject::ForgetLayers() {
  mMainScreenLayer = Jy::SharedPointer<cLOMScreenLayer>();
  mSkinOnlyScreen = nullptr;
}

void cGUIPauseMenuObject::FireHudEvent(bool activated) {
  cLOMGUIParamHolder* params = cLOMGUIParamHolder::Current();
  if (params == nullptr) return;
  if (activated) {
    params->InGameGUIActivatedEvent.Trigger();
  } else {
    params->InGameGUIDeactivatedEvent.Trigger();
  }
}

void cGUIPauseMenuObject::SetTable(Table* host, const cZaruvidMetaGame* metaGame) {
  mTable = host;
  mMetaGame = metaGame;
  if (cInGameGUILayer2* layer = GetInGameGUI()) layer->SetTable(host, metaGame);
}

void cGUIPauseMenuObject::OnResolutionChanged() {
  ++mResolutionChanges;
  // The HUD's layer follows with the root's.
  GUI::gGUI.OnResolutionChanged();
}

void cGUIPauseMenuObject::removeFrom() {
  mLayers.removeFrom();
  mPlanes.destroy();
  mHeldPicture.destroy();
}

void cGUIPauseMenuObject::destroy() {
  // The question is the table's: it goes with it rather than showing over
  // the menus.
  if (cGUIMsgBoxProcess* box = mFactoryWarning.Get();
      box != nullptr && !box->IsCanceled() && (box->GetStep() < 1 || box->GetBox()->IsOpen()))
    box->Invalidate(true);
  ForgetFactoryWarning();
  if (mHud != nullptr && mHud->IsActive()) mHud->Deactivate(0);
  // The controller is left as the table found it: touches play.
  if (mHud != nullptr) controller.enableTouch();
  if (cInGameGUILayer2* layer = GetInGameGUI()) layer->SetTable(nullptr, nullptr);
  mHud = nullptr;
  mTable = nullptr;
  mMetaGame = nullptr;
  ForgetLayers();
  mLayers.destroy();
  mPaused = false;
  mRestartRequested = false;
  mPostInitialized = false;
  mLayersPosted = false;
  mTableGuide = false;
  mHotseatResultCount = 0;
}

bool cGUIPauseMenuObject::IsPauseMenuActive() const {
  if (mPaused) return true;
  cLOMScreenLayer* screens = mMainScreenLayer.get();
  if (screens == nullptr || !screens->IsActive()) return false;
  return mSkinOnlyScreen == nullptr || !mSkinOnlyScreen->IsActive();
}

bool cGUIPauseMenuObject::RenderTable() const {
  if (IsPauseMenuActive()) return mTableGuide;
  return mHud == nullptr || mHud->UseDefaultTableRender();
}

void cGUIPauseMenuObject::Activate(const Jy::PureString& screen, std::uint32_t flags) {
  cLOMScreenLayer* screens = mMainScreenLayer.get();
  if (screens == nullptr) return;
  if (screens->IsActive()) {
    screens->NavToEntryPoint(screen, flags, 0);
  } else {
    screens->Activate(screen, flags);
  }
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
      holder != nullptr && !holder->IsVertextToPixelScaleValid())
    holder->UpdateVertexToPixelScale();
}

void cGUIPauseMenuObject::OpenPauseScreen(const char* screen) {
  // A layer without this pause screen (one that only shows the end of a
  // game) leaves the pause to the host.
  if (cLOMScreenLayer* screens = mMainScreenLayer.get();
      screens != nullptr && screens->FindScreenByName(Jy::PureString(screen)) >= 0) {
    Activate(Jy::PureString(screen), 0);
  } else {
    mPaused = true;
  }
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPause));
  // The frame-rate window closes with the pause.
  cMetricStat::Get()->OnFlush();
}

void cGUIPauseMenuObject::OnPause() {
  const char* screen = gameType == kOnlineMultiplay ? "MultiPauseScreen"
                       : gameType == kSplitScreen   ? "SSPauseScreen"
                                                    : "PauseScreen";
  OpenPauseScreen(screen);
}

void cGUIPauseMenuObject::OnPauseToAvatar() { OpenPauseScreen("AvatarScreen"); }

void cGUIPauseMenuObject::OnDeactivatePauseMenu() {
  mPaused = false;
  if (cLOMScreenLayer* screens = mMainScreenLayer.get()) screens->Deactivate(0);
  // The panes are reached through their interface; a missing one is
  // skipped.
  for (const char* name : {"InfoPane", "GroupInfoPane"}) {
    if (cLOMInfoPaneInterface* pane = cLOMInfoPaneInterface::Find(Jy::PureString(name))) pane->Deactivate(0);
  }
}

void cGUIPauseMenuObject::HideTableGUI() {
  mTableGUIHidden = true;
  if (mHud != nullptr) mHud->Hide();
}

void cGUIPauseMenuObject::ShowTableGUI() {
  mTableGUIHidden = false;
  if (mHud != nullptr) mHud->Show();
}

void cGUIPauseMenuObject::SetNotify(const Jy::PureUcs2& text) {
  if (mHud != nullptr) mHud->SetNotify(text);
}

void cGUIPauseMenuObject::ResetNotify() {
  if (mHud != nullptr) mHud->ResetNotify();
}

void cGUIPauseMenuObject::OnResetTable() {
  if (mHud != nullptr) mHud->OnResetTable();
}

void cGUIPauseMenuObject::playTrophySound() { gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotTrophy)); }

void cGUIPauseMenuObject::process(float dt) {
  // The HUD follows the pause screens a frame step behind, and says so
  // once per change.
  const bool open = IsPauseMenuActive();
  if (mHud != nullptr && !open && !mHud->IsActive()) {
    mHud->Activate(0);
    FireHudEvent(true);
  } else if (mHud != nullptr && open && mHud->IsActive()) {
    mHud->Deactivate(0);
    FireHudEvent(false);
  }
  GUI::gGUI.Process(dt);
  // The host's own pause answers the pad.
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
  if (cLOMScreenLayer* screens = mMainScreenLayer.get();
      screens != nullptr && screens->FindScreenByName("LoadingScreen") >= 0) {
    cLoadingScreen::StartOn(*screens, MakeMainMenuFlowObject());
    return;
  }
  if (!gameFlow.isChanging()) gameFlow.changeTo(MakeMainMenuFlowObject());
}

bool cGUIPauseMenuObject::TakeRestartRequest() {
  const bool requested = mRestartRequested;
  mRestartRequested = false;
  return requested;
}

bool cGUIPauseMenuObject::DrawsHeldTable() const {
  return mTable != nullptr && IsPauseMenuActive() && !mTableGuide;
}

void cGUIPauseMenuObject::prerender() {
  // The table held behind the pause screens (its display may still change),
  // the root's layers (the HUD's table and layout among them), then the
  // menus' scene, whose movies the screens change, brought up to date for
  // drawing.
  if (DrawsHeldTable()) mTable->prerender();
  mLayers.prerender();
}

std::uint32_t cGUIPauseMenuObject::GetRenderTargetFlags() const {
  cLOMScreenLayer* screens = mMainScreenLayer.get();
  const bool covering = mPaused || (screens != nullptr && screens->IsActive());
  const std::uint32_t flags = covering ? kCoveringMenus : kPrimaryTarget;
  return cGUIMsgBoxHandler::IsAnyActive() ? flags | kMessageBoxOpen : flags;
}

void cGUIPauseMenuObject::RenderGUIToPrimary(std::uint32_t flags) {
  mRenderTargetFlags = flags;
  if ((flags & kPrimaryTarget) == 0) return;
  Jy::Graphics* graphics = displayManager.mGraphics.get();
  cLOMScreenLayer* screens = mMainScreenLayer.get();
  const bool screensShown = screens != nullptr && screens->IsActive();
  // A picture kept of the held table stands only for the pause it was
  // drawn in.
  if (!DrawsHeldTable()) mHeldPicture.forget();
  if (DrawsHeldTable()) {
    // Paused, nobody else draws the table: it shows as it stands behind the
    // pause and result screens, whose backdrop dims it; the host's own pause
    // shades it itself.
    if (graphics != nullptr) {
      // The screens clear the depth before they draw: only the table's
      // colour is seen, and a held table shows the same picture until its
      // view changes, so the picture drawn once is shown again.
      const bool keepPicture = screensShown && (flags & LOMRenderFlags::kClearDepth) != 0 &&
                               cHeldTablePicture::IsEnabled() && mHeldPicture.ready();
      bool shown = false;
      std::vector<std::uint8_t> view;
      if (keepPicture) {
        displayManager.setMainFrameBuffer();
        view = HeldTableView(*mTable, displayManager.mWidth, displayManager.mHeight,
                             displayManager.mGraphicsContext != nullptr
                                 ? displayManager.mGraphicsContext->currentFrameBuffer()
                                 : nullptr);
        shown = mHeldPicture.show(*graphics, view, displayManager.mWidth, displayManager.mHeight);
      }
      if (shown) {
        mTable->showMainView();
      } else {
        mTable->render(TableRenderTarget::screen);
        if (keepPicture) {
          mHeldPicture.keep(*graphics, view, displayManager.mWidth, displayManager.mHeight);
        } else {
          mHeldPicture.forget();
        }
      }
      graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
      if (!screensShown)
        mPlanes.fill(*graphics, {0, 0, displayManager.mWidth, displayManager.mHeight},
                     Jy::ColorRgba4f{0.0f, 0.0f, 0.0f, 1.0f - kPauseShade}, displayManager.mWidth,
                     displayManager.mHeight);
    }
  } else if (mHud != nullptr && mHud->IsActive()) {
    // The HUD draws the table and itself in the primary pass; the other
    // layers draw there only with the menus on the display.
    mLayers.RenderFlaggedRenderables((static_cast<std::int32_t>(flags) &
                                      ~(LOMRenderFlags::kPrimaryPass | LOMRenderFlags::kSecondaryPass)) |
                                     LOMRenderFlags::kPrimaryPass);
  }
  auto f = static_cast<std::int32_t>(flags);
  if (screensShown) {
    // Menus that cover the display are drawn into the host's own target.
    if ((f & LOMRenderFlags::kMenuOnPrimary) != 0) f &= ~LOMRenderFlags::kTargetPrepared;
    mLayers.PreparePrimaryRender(f);
    if ((f & LOMRenderFlags::kMenuOnPrimary) != 0) mLayers.RenderSceneToPrimary();
    mLayers.RenderFlaggedRenderables((f & ~(LOMRenderFlags::kPrimaryPass | LOMRenderFlags::kSecondaryPass)) |
                                     LOMRenderFlags::kPrimaryPass);
  }
  // The post effect is always applied here.
  displayManager.calculatePostEffect();
  // The boxes draw over the finished picture, and only while one is open
  // or the screens show: the table's own frames stay as they are.
  if (!screensShown && (flags & kMessageBoxOpen) == 0) return;
  if (graphics != nullptr) graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
  mLayers.RenderGUIToPrimaryAfterPost(f & ~LOMRenderFlags::kSecondaryPass);
}

bool cGUIPauseMenuObject::messageBoxShown() { return cGUIMsgBoxHandler::IsAnyActive(); }

void cGUIPauseMenuObject::showHotseatResults(const HotseatResult* results, std::int32_t count) {
  mHotseatResultCount = count < 0 ? 0 : (count > kMaxHotseatResults ? kMaxHotseatResults : count);
  for (std::int32_t i = 0; i < mHotseatResultCount; ++i) mHotseatResults[i] = results[i];
  // The main screen layer's hot-seat result screen shows them; a menu
  // without one keeps only the list.
  cLOMScreenLayer* screens = mMainScreenLayer.get();
  GUI::cGUIScreen* screen =
      screens != nullptr ? screens->GetScreenByName(Jy::PureString(kHotseatResultScreen)) : nullptr;
  auto* result = screen != nullptr ? dynamic_cast<cHSResultScreen*>(screen->GetHandler()) : nullptr;
  if (result == nullptr || mHotseatResultCount == 0) return;
  sHotSeatPlayer players[kMaxHotseatResults];
  for (std::int32_t i = 0; i < mHotseatResultCount; ++i) {
    players[i].player = mHotseatResults[i].player;
    players[i].score = static_cast<std::int64_t>(mHotseatResults[i].score);
  }
  result->SetPlayers(players, mHotseatResultCount);
  Activate(Jy::PureString(kHotseatResultScreen), 0);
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

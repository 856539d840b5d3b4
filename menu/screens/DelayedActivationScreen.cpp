/*
 * Provides the base of the menu screens. In OnPreActivate, activation waits frame by frame until
 * the screen layer grants the right menu spot, the info pane spot and, when LockScreen is set, the
 * whole screen. Only then does it show the info pane, title, back and home buttons, and take
 * keyboard input. Activate resets those grants and Deactivated gives them back, so every
 * activation asks again. Properties read from data switch each part on or off. Keys, shortcut
 * buttons and automatic navigation all become button events on the screen layer or focus moves in
 * the screen's navigation layout. The remaining methods are helpers that derived screens call to
 * reach the running table game, its pause menu and viewport, and the exit and restart prompts.
 */
#include "menu/screens/DelayedActivationScreen.h"

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/GUISFX.h"
#include "menu/GUIStarterObject.h"
#include "menu/LOMInfoPaneInterface.h"
#include "menu/MenuTableGame.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/screens/LoadingScreen.h"
#include "online/ZaruvidAVCHandler.h"
#include "shell/CommonHelpers.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"

RTI_DEFINE_CLASS(cDelayedActivationScreen)
void cDelayedActivationScreen::InitClass(cClassRTIBase* rti, cDelayedActivationScreen*) {
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "LockMenuSpot", mLockMenuSpot);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "LockInfoPaneSpot", mLockInfoPaneSpot);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "LockScreen", mLockScreen);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "TableNameToTitle", mTableNameToTitle);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "UseBackButton", mUseBackButton);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "UseHomeButton", mUseHomeButton);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "DisableTooltip", mDisableTooltip);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "OnlineStateRequired", mOnlineStateRequired);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "HandleAVC", mHandleAVC);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "UseAutoNav", mUseAutoNav);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "StartBGChangeASAP", mStartBGChangeASAP);
  RTI_ADD_PROPERTY(rti, cDelayedActivationScreen, "BGState", mBGState);
  RTI_ADD_SETTER_PROPERTY(rti, cDelayedActivationScreen, "TitleKey", SetTitleKey);
  RTI_ADD_SETTER_PROPERTY(rti, cDelayedActivationScreen, "ButtonSetAreaName", SetButtonSetAreaName);
}

namespace {

// The string table's text through the GUI; before the GUI has its holder,
// the current table's.
const Jy::Ucs2& TextOf(const Jy::PureString& key) {
  // The result is returned by reference, so a static empty string stands in when neither source
  // exists.
  static const Jy::Ucs2 none;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) return holder->GetText(key);
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(key) : none;
}

void PlayMenuSound(std::int32_t slot) { gGUISFX.PlaySFX(gGUISFX.GetSlot(slot)); }

// Key kinds 0 to 7 as the screen layer's button codes; -1 not taken.
constexpr std::int32_t kKeyButtons[] = {6, 5, 7, 4, -1, 0, 1, 1};
// Shortcut slots 0 to 3 as button codes.
constexpr std::int32_t kShortcutButtons[] = {0, 1, 3, 2};

}  // namespace

// mKeys is built with this screen at construction; OnPreActivate adds it to the chrome's keyboard
// dispatcher.
cDelayedActivationScreen::cDelayedActivationScreen() : mKeys(this) {}

cLOMScreenLayer* cDelayedActivationScreen::GetScreenLayer() const {
  // Null when the screen's collection is not a cLOMScreenLayer; every chrome helper then does
  // nothing.
  return dynamic_cast<cLOMScreenLayer*>(mCollection);
}

cTabletScreenLayerHandler* cDelayedActivationScreen::GetChrome() const {
  const cLOMScreenLayer* layer = GetScreenLayer();
  return layer != nullptr ? dynamic_cast<cTabletScreenLayerHandler*>(layer->GetHandler()) : nullptr;
}

void cDelayedActivationScreen::OnPostInitialize() {
  if (mComponents != nullptr) {
    // Every component event goes through MyComponentCallback, so the tooltip updates before
    // OnComponentEvent runs.
    mComponents->SetEventHandler(
        GUI::cGUIComponentGroup::EventHandler::create<cDelayedActivationScreen,
                                                      &cDelayedActivationScreen::MyComponentCallback>(*this));
  }
  if (mUseAutoNav && mNavigation != nullptr) {
    mNavigation->SetNavigationDelegate(
        GUI::cGUINavigationLayout::NavigationDelegate::create<cDelayedActivationScreen,
                                                              &cDelayedActivationScreen::DoNavigation>(
            *this));
    // Each auto-navigating component is given the layout, so its moves go through DoNavigation.
    for (std::int32_t i = 0; mComponents != nullptr && i < mComponents->GetCount(); ++i) {
      if (cLOMAutoNavInterfaceBase* nav = cLOMAutoNavMove::Of(mComponents->GetComponentByIndex(i)))
        nav->SetNavigationLayout(mNavigation);
    }
  }
  // Back wins the default focus when both are used.
  mHomeNode.SetActive(mUseHomeButton);
  if (mUseHomeButton && mNavigation != nullptr) {
    mNavigation->Join(&mHomeNode);
    mNavigation->mFirst = &mHomeNode;
  }
  mBackNode.SetActive(mUseBackButton);
  // When both buttons are used, this later assignment makes Back mFirst.
  if (mUseBackButton && mNavigation != nullptr) {
    mNavigation->Join(&mBackNode);
    mNavigation->mFirst = &mBackNode;
  }
  mButtonSet.SetDelegate(
      cButtonLayer::cButtonSet::Delegate::create<cDelayedActivationScreen,
                                                 &cDelayedActivationScreen::ShortcutButtonCallback>(*this));
  // Also re-bound in OnOrientationChanged, since the area node is looked up in the movie.
  BindButtonSetArea();
  // Cleared so that the first successful OnPreActivate after initialization sends the enter-screen
  // event.
  mActivationEventSent = false;
  // Called last, so derived screens bind their nodes after the components, navigation and button
  // set are in place.
  SetupNodes();
}

void cDelayedActivationScreen::BindButtonSetArea() {
  // An empty name means no area, and ActivateButtonLayer then passes null to the button layer.
  if (mButtonSetAreaName.length == 0 || mScreen == nullptr) return;
  mButtonSetArea.Set(mScreen->GetMovie(), mButtonSetAreaName);
}

void cDelayedActivationScreen::SetTitleKey(const Jy::PureString& key) {
  // Keys longer than kTitleKeyCapacity are logged as cut before they are stored.
  if (key.length > kTitleKeyCapacity)
    JY_LOG(log_gui, Jy::logWarning, "title key %n is longer than %n characters: cut", key, kTitleKeyCapacity);
  mTitleKey.set(key);
}

void cDelayedActivationScreen::Activate(std::int32_t flags) {
  mFlags = flags;
  // A spot the screen does not lock counts as already granted, so OnPreActivate waits only for the
  // spots it does lock.
  mRightMenuSpot = !mLockMenuSpot;
  mInfoPaneSpot = !mLockInfoPaneSpot;
  mScreenLocked = false;
  if (cTabletScreenLayerHandler* chrome = GetChrome()) {
    // The title stays hidden when no title key is set; OnPreActivate fills in the text later.
    chrome->HideTitle(mTitleKey.length == 0);
    chrome->HideTooltip(false);
    if (!mUseBackButton) chrome->HideBackButton();
    if (!mUseHomeButton) chrome->HideHomeButton();
  }
  if (mLockInfoPaneSpot) {
    DeactivateGroupInfoPanel();
    DeactivateInfoPanel();
  }
  // With StartBGChangeASAP the background changes here rather than after the spots are granted. A
  // reactivation keeps the current background either way.
  if (mStartBGChangeASAP && flags != kReactivation) {
    if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->ChangeBGState(mBGState);
  }
}

bool cDelayedActivationScreen::OnPreActivate(float) {
  cLOMScreenLayer* layer = GetScreenLayer();
  // Every spot is tried each frame; each success is remembered.
  if (layer != nullptr) {
    if (!mRightMenuSpot) mRightMenuSpot = layer->LockRightMenuSpot(this);
    if (!mInfoPaneSpot) mInfoPaneSpot = layer->LockInfoPaneSpot(this);
    if (mLockScreen && !mScreenLocked) mScreenLocked = layer->LockScreen(this);
  }
  // Returns false until every wanted lock is held; activation stays pending until a later call
  // succeeds.
  if (!mRightMenuSpot || !mInfoPaneSpot || (mLockScreen && !mScreenLocked)) return false;

  if (!mLockInfoPaneSpot) {
    // gGroupSelected decides which pane shows. Only screens that do not lock the info pane spot
    // show one here.
    if (gGroupSelected) {
      ActivateGroupInfoPane();
    } else {
      ActivateInfoPane();
    }
  }
  cTabletScreenLayerHandler* chrome = GetChrome();
  if (chrome != nullptr && !mStartBGChangeASAP && mFlags != kReactivation) chrome->ChangeBGState(mBGState);
  if (chrome != nullptr) {
    if (mTitleKey.length > 0) {
      chrome->SetTitle(TextOf(mTitleKey.view()), 0);
    } else if (mTableNameToTitle && gActiveTableID != -1) {
      SetTitleFromTable();
    }
    if (mUseHomeButton) chrome->ShowHomeButton(&mHomeNode);
    if (mUseBackButton) chrome->ShowBackButton(&mBackNode);
  }
  // Paired with EnableDisplay in Deactivated, so the display is off only while this screen is
  // shown.
  if (!mHandleAVC) gAVCHandler.DisableDisplay();
  // Deactivated keeps the flag set on a reactivation, so coming back to this screen sends no
  // second enter-screen event.
  if (!mActivationEventSent) {
    mActivationEventSent = true;
    TriggerActivationEvent();
  }
  if (chrome != nullptr) {
    GUI::cGUIFocusableKeyboardEventDispatcher& keys = chrome->GetKeyboardDispatcher();
    // The handler is removed before it is added, so repeated activations never register it twice.
    keys.RemoveHandler(&mKeys);
    keys.AddHandler(&mKeys);
    mKeys.SetFocused();
  }
  return true;
}

void cDelayedActivationScreen::SetTitleFromTable() {
  // A base table is titled by its active skin when it has one. Startable tables and tables without
  // a group show their own name; any other shows package text, looked up by package name for a
  // base table and by package key otherwise.
  Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (record.get() == nullptr) return;
  const bool base = record->IsBaseTable();
  if (base) {
    Jy::SharedPointer<cTableInfoBase> skin = record->GetActiveSkin();
    if (skin.get() != nullptr) record = skin;
  }
  Jy::Ucs2 title;
  if (record->IsStartable() || record->groupId == -1) {
    const Jy::String name = record->GetName();
    // If the name cannot be converted, the title falls back to empty.
    if (!title.set(name.data, name.length)) title = Jy::PureUcs2();
  } else {
    title = TextOf(base ? record->GetPackageName() : record->GetPackageKey());
  }
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->SetTitle(title, 0);
}

void cDelayedActivationScreen::TriggerActivationEvent() const {
  // Sends an empty name when there is no screen.
  cZaruvidOnEnterScreenEvent event(mScreen != nullptr ? mScreen->GetName() : Jy::PureString());
  event.Trigger();
}

// Only records the flags; Deactivated reads them to decide whether to keep the activation-event
// flag.
void cDelayedActivationScreen::Deactivate(std::int32_t flags) { mFlags = flags; }

void cDelayedActivationScreen::Deactivated() {
  if (cLOMScreenLayer* layer = GetScreenLayer()) {
    layer->UnlockRightMenuSpot(this);
    layer->UnlockInfoPaneSpot(this);
    layer->UnlockScreen(this);
  }
  // Cleared so the next Activate and OnPreActivate ask for every lock again.
  mRightMenuSpot = false;
  mInfoPaneSpot = false;
  mScreenLocked = false;
  if (!mHandleAVC) gAVCHandler.EnableDisplay();
  if (mFlags != kReactivation) mActivationEventSent = false;
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->GetKeyboardDispatcher().RemoveHandler(&mKeys);
}

void cDelayedActivationScreen::OnOrientationChanged(std::int32_t orientation) {
  cOrientedScreenHandler::OnOrientationChanged(orientation);
  BindButtonSetArea();
}

// ---- chrome

void cDelayedActivationScreen::SetTitle(const Jy::PureUcs2& text, std::int32_t style) {
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->SetTitle(text, style);
}

void cDelayedActivationScreen::HideTitle(bool force) {
  if (cTabletScreenLayerHandler* chrome = GetChrome())
    chrome->HideTitle(force ? true : mTitleKey.length == 0);
}

void cDelayedActivationScreen::HideBackButton() {
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->HideBackButton();
}

void cDelayedActivationScreen::HideHomeButton() {
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->HideHomeButton();
}

void cDelayedActivationScreen::OnStartLoad() {
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->OnStartLoad();
}

void cDelayedActivationScreen::OnLoadEnd() {
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->OnLoadEnd();
}

void cDelayedActivationScreen::SetTooltip(std::int32_t componentId) {
  cTabletScreenLayerHandler* chrome = GetChrome();
  if (chrome == nullptr) return;
  GUI::cGUIComponent* component = mComponents != nullptr ? mComponents->GetComponent(componentId) : nullptr;
  auto* basic = dynamic_cast<cBasicGUIComponent*>(component);
  // A component of another kind, or an id with no component, hides the tooltip.
  if (basic == nullptr) {
    chrome->HideTooltip(false);
    return;
  }
  chrome->SetTooltip(basic->GetTooltip());
}

void cDelayedActivationScreen::MyComponentCallback(std::int32_t event, std::int32_t componentId) {
  // Event 1 updates the tooltip unless DisableTooltip is set; every event still reaches
  // OnComponentEvent.
  if (event == 1 && !mDisableTooltip) SetTooltip(componentId);
  OnComponentEvent(event, componentId);
}

void cDelayedActivationScreen::AddKeyboardEventHandler(GUI::cGUIFocusableKeyboardEventHandler* handler,
                                                       bool focus) {
  cTabletScreenLayerHandler* chrome = GetChrome();
  // Does nothing without a chrome or a handler, so the focus request is dropped too.
  if (chrome == nullptr || handler == nullptr) return;
  chrome->GetKeyboardDispatcher().AddHandler(handler);
  if (focus) handler->SetFocused();
}

void cDelayedActivationScreen::RemoveKeyboardEventHandler(GUI::cGUIFocusableKeyboardEventHandler* handler) {
  if (cTabletScreenLayerHandler* chrome = GetChrome()) chrome->GetKeyboardDispatcher().RemoveHandler(handler);
}

// ---- input

bool cDelayedActivationScreen::OnKeyEvent(GUI::sButtonEventData& event) {
  // Key kinds outside 0 to 7, or mapped to -1 as kind 4 is, are refused. For example, kind 0
  // reaches the layer as button 6.
  if (event.button < 0 || event.button > 7 || kKeyButtons[event.button] < 0) return false;
  cLOMScreenLayer* layer = GetScreenLayer();
  if (layer == nullptr) return false;
  GUI::sButtonEventData button = event;
  button.button = kKeyButtons[event.button];
  const bool taken = layer->OnButtonEvent(button);
  // Recorded even when the layer does not take the button, so any mapped key switches the screen
  // to key input.
  NoteKeyInput();
  return taken;
}

void cDelayedActivationScreen::NoteKeyInput() {
  if (mScreen != nullptr) mScreen->SetInputMode(GUI::cGUIScreen::kInputKeys);
}

void cDelayedActivationScreen::OnGainKeyboardFocus() {
  // Focus is restored only on an active screen, so gaining keyboard focus during a transition
  // changes nothing.
  if (mScreen != nullptr && mNavigation != nullptr && mScreen->GetState() == GUI::cGUIScreen::kActive)
    mNavigation->OnFocused();
}

void cDelayedActivationScreen::OnLoseKeyboardFocus() {
  if (mNavigation != nullptr) mNavigation->OnFocusLost();
}

void cDelayedActivationScreen::OnShortcutButtonEven(std::int32_t event, std::int32_t slot) {
  // Only event 0 on slots 0 to 3 of an active screen goes on. For example, slot 2 reaches the
  // layer as button 3.
  if (event != 0 || slot < 0 || slot > 3) return;
  if (mScreen == nullptr || mScreen->GetState() != GUI::cGUIScreen::kActive) return;
  cLOMScreenLayer* layer = GetScreenLayer();
  if (layer == nullptr) return;
  GUI::sButtonEventData button;
  button.button = kShortcutButtons[slot];
  layer->OnButtonEvent(button);
}

GUI::cGUINavigationNode* cDelayedActivationScreen::DoNavigation(GUI::cGUINavigationNode* focused,
                                                                Jy::Point2_float direction) {
  // The screen is measured through the camera that shows it.
  const cLOMAutoNavScreenExtent extent(mCollection);
  // Builds a move for this one step from several sources: the derived screen's extra nodes, every
  // component, the chrome buttons and the info pane's external nodes. It then picks a target in
  // the given direction.
  cLOMAutoNavMove move(focused);
  tLOMAutoNavList extra;
  AddArtificalNavNodes(extra);
  for (cLOMAutoNavInterfaceBase* nav : extra) move.Add(nav);
  for (std::int32_t i = 0; mComponents != nullptr && i < mComponents->GetCount(); ++i) {
    GUI::cGUIComponent* component = mComponents->GetComponentByIndex(i);
    // An inactive component can be moved from but not to.
    move.Add(cLOMAutoNavMove::Of(component), component->HasFlags(GUI::cGUIComponent::kFlagActive));
  }
  struct {
    bool used;
    cGUIMultiScreenButton::cScreenNavNode* node;
  } chromeNodes[] = {{mUseBackButton, &mBackNode}, {mUseHomeButton, &mHomeNode}};
  for (const auto& entry : chromeNodes) {
    cGUIMultiScreenButton* button = entry.node->GetButton();
    if (!entry.used || button == nullptr) continue;
    if (button->IsFocused() || focused == &button->GetNavNode() || focused == entry.node) {
      move.AddCurrent(&button->GetAutoNav());
    } else if (entry.node->IsActive() && button->IsNavigationActive()) {
      move.AddCandidate(&button->GetAutoNav());
    }
  }
  if (cLOMInfoPaneInterface* pane = cLOMInfoPaneInterface::Find("InfoPane")) {
    tLOMAutoNavList paneNodes;
    pane->GetActiveExternalNavNodes(paneNodes);
    for (cLOMAutoNavInterfaceBase* nav : paneNodes) move.Add(nav);
  }
  GUI::cGUINavigationNode* target = move.Navigate(direction);
  // A chrome button is focused in the screen's graph through its stand-in.
  for (const auto& entry : chromeNodes) {
    cGUIMultiScreenButton* button = entry.node->GetButton();
    if (button != nullptr && target == &button->GetNavNode()) return entry.node;
  }
  return target;
}

// ---- back and home

void cDelayedActivationScreen::OnDefaultBack() {
  // Needs at least two screens on the stack; with one there is nothing to go back to.
  if (mCollection == nullptr || mCollection->mStack.count < 2) return;
  mCollection->NavBack(1, 0, 0);
  PlayMenuSound(cGUISFX::SlotFailed);
}

void cDelayedActivationScreen::OnDefaultHome() {
  // Outside the pause menu, Home goes back to the entry screen. In the pause menu it leaves the
  // table game.
  if (!IsPauseMenu()) {
    if (mCollection == nullptr || mCollection->mStack.count < 2) return;
    mCollection->NavBackToEntryPoint(0, 0);
    PlayMenuSound(cGUISFX::SlotHome);
    return;
  }
  cMenuTableGame* game = cMenuTableGame::Current();
  // Game types 1 and -1 always ask before leaving.
  if (game != nullptr && (game->GetGameType() == 1 || game->GetGameType() == -1)) {
    OpenExitBox("REALLYWANTEXITTOMAINMENU");
    return;
  }
  if (game == nullptr) {
    OnExitToMainMenu_Yes(nullptr);
    return;
  }
  Jy::PureString key;
  // Other games ask only when NeedExitWarning reports progress to lose.
  if (NeedExitWarning(0, key)) {
    OpenExitBox(key);
  } else {
    OnExitToMainMenu_Yes(nullptr);
  }
}

void cDelayedActivationScreen::OpenExitBox(const Jy::PureString& key) {
  // Only CONTINUE calls OnExitToMainMenu_Yes; MBCANCEL is added with no callback.
  auto* box = new cGUIMsgBoxProcess(key, 4, 1, 0, nullptr);
  box->AddFunction(
      "CONTINUE", 0,
      cGUIMsgBoxProcess::Callback::create<cDelayedActivationScreen,
                                          &cDelayedActivationScreen::OnExitToMainMenu_Yes>(*this),
      0);
  box->AddFunction("MBCANCEL", 1, {}, 0);
}

bool cDelayedActivationScreen::NeedExitWarning(std::int32_t, Jy::PureString& key) const {
  const cMenuTableGame* game = cMenuTableGame::Current();
  if (game == nullptr) return false;
  // A booster is checked before everything else and has its own text.
  if (game->HasActiveBooster()) {
    key = "EXITGAME_PROGRESSLOST_W_BOOSTER";
    return true;
  }
  key = "EXITGAME_PROGRESSLOST";
  // key is set even when false is returned, so callers should read it only on true.
  if (!game->HasTable()) return false;
  // A running game that is not over, or saved table-guide data, means leaving loses progress.
  if (game->IsGameRunning() && !game->IsGameOver()) return true;
  return game->HasTableGuideSaveData();
}

bool cDelayedActivationScreen::NeedRestartWarning(bool& boosterLost) const {
  // Cleared first, so a false result never leaves the flag from an earlier call.
  boosterLost = false;
  const cMenuTableGame* game = cMenuTableGame::Current();
  if (game == nullptr) return false;
  if (game->HasActiveBooster()) {
    boosterLost = true;
    return true;
  }
  return game->HasTable() && game->IsGameRunning();
}

void cDelayedActivationScreen::OnExitToMainMenu_Yes(cGUIMsgBoxProcess*) {
  // Ignored while a flow change is under way, so a second confirmation starts no second change.
  if (gameFlow.isChanging()) return;
  ChangeToMainMenu();
  PlayMenuSound(cGUISFX::SlotHome);
}

void cDelayedActivationScreen::ChangeToMainMenu() {
  if (mCollection == nullptr) return;
  // Without a running table the menu just navigates to the collection screen. With one, the
  // loading screen runs the main menu's flow object.
  if (cMenuTableGame::Current() == nullptr) {
    mCollection->NavToEntryPoint("CollectionScreen", 0, 0);
    return;
  }
  // The exit event goes with the table's flow object, which every way out
  // of a table passes: raising it here too would report one exit twice.
  cLoadingScreen::StartOn(*mCollection, MakeMainMenuFlowObject());
}

// ---- the table game

bool cDelayedActivationScreen::IsPauseMenu() const {
  const cLOMScreenLayer* layer = GetScreenLayer();
  return layer != nullptr && layer->IsPauseMenu();
}

std::int32_t cDelayedActivationScreen::GetPlayTableID() const {
  const cMenuTableGame* game = cMenuTableGame::Current();
  return game != nullptr ? game->GetPlayTableID() : -1;
}

bool cDelayedActivationScreen::CheckTableVersion(std::int32_t requiredVersion) const {
  // A table that needs a newer data version is refused with a patch message. For example, data
  // version 3 against a required 4 shows the box and returns false.
  if (kTableDataVersion >= requiredVersion) return true;
  auto* box = new cGUIMsgBoxProcess(Jy::PureString("PATCH_REQUIRED"), 1, 1, 0, nullptr);
  box->AddFunction("MBOK", 0, {}, 0);
  return false;
}

void cDelayedActivationScreen::ChangeToGame(std::int32_t contextId, std::int32_t type, std::int32_t tableType,
                                            bool) {
  // Cleared before any check, so even a start that fails leaves no group selected.
  gGroupSelected = false;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (record.get() == nullptr) return;
  const TableInfo* info = record->GetTableInfo(tableType);
  if (info == nullptr) return;
  if (!CheckTableVersion(info->appVersion)) return;
  if (mCollection == nullptr) return;
  GameFlowObject* game = cMenuTableGame::Create(*info, type);
  if (game == nullptr) {
    JY_LOG(log_gui, Jy::logError, "no table game can be made for table %n", contextId);
    return;
  }
  cLoadingScreen::StartOn(*mCollection, game);
}

void cDelayedActivationScreen::RestartTable(bool deactivatePauseMenu) const {
  cMenuTableGame* game = cMenuTableGame::Current();
  if (game == nullptr) return;
  // Boosters are reset before the restart.
  game->ResetBoosters();
  game->Restart();
  if (deactivatePauseMenu) game->GetPauseMenu().OnDeactivatePauseMenu();
}

void cDelayedActivationScreen::DeactivatePauseMenu() const {
  if (cMenuTableGame* game = cMenuTableGame::Current()) game->GetPauseMenu().OnDeactivatePauseMenu();
}

void cDelayedActivationScreen::StartOpMenu() const {
  // The event is sent even when no table game is running.
  cZaruvidStartOPMenuEvent().Trigger();
  cMenuTableGame* game = cMenuTableGame::Current();
  if (game == nullptr) return;
  game->OpenOperatorMenu();
  game->GetPauseMenu().OnDeactivatePauseMenu();
}

void cDelayedActivationScreen::StartTableGuide() {
  cMenuTableGame* game = cMenuTableGame::Current();
  if (game == nullptr) return;
  game->HowToPlayStart();
  // The table GUI is hidden while the guide runs; StopTableGuide shows it again.
  game->GetPauseMenu().HideTableGUI();
  game->GetPauseMenu().SetTableGuide(true);
}

void cDelayedActivationScreen::SetActiveGuidePage(std::int32_t page) {
  if (cMenuTableGame* game = cMenuTableGame::Current()) game->HowToPlayPage(page);
}

void cDelayedActivationScreen::StopTableGuide() {
  cMenuTableGame* game = cMenuTableGame::Current();
  if (game == nullptr) return;
  game->HowToPlayFinish();
  game->GetPauseMenu().ShowTableGUI();
  // Restores the full-screen viewport before the pause menu leaves guide mode.
  ResetTableViewport();
  game->GetPauseMenu().SetTableGuide(false);
}

void cDelayedActivationScreen::SetTableViewport(std::int32_t x, std::int32_t y, std::int32_t width,
                                                std::int32_t height) {
  cMenuTableGame* game = cMenuTableGame::Current();
  sViewportDefinition* viewport = game != nullptr ? game->GetViewport() : nullptr;
  if (viewport == nullptr) return;
  viewport->x = x;
  viewport->y = y;
  viewport->width = width;
  viewport->height = height;
  // The aspect follows the given size: 800 by 600 gives 1.333. The custom flag is set together
  // with orientation 0.
  viewport->aspect = static_cast<float>(width) / static_cast<float>(height);
  viewport->custom = true;
  viewport->orientation = 0;
}

void cDelayedActivationScreen::ResetTableViewport() {
  cMenuTableGame* game = cMenuTableGame::Current();
  sViewportDefinition* viewport = game != nullptr ? game->GetViewport() : nullptr;
  if (viewport == nullptr) return;
  viewport->x = 0;
  viewport->y = 0;
  viewport->width = displayManager.mWidth;
  viewport->height = displayManager.mHeight;
  viewport->aspect = static_cast<float>(viewport->width) / static_cast<float>(viewport->height);
  viewport->custom = false;
  // Back to the full display, not custom, and with the game's input orientation.
  viewport->orientation = game->GetInputOrientation();
}

void cDelayedActivationScreen::StartInClip(const cGUIJYMovieNodeOwner& anim) const {
  if (cGameGUIJYAnim* player = anim.IsValid() ? anim.AsAnim() : nullptr) {
    const std::int32_t in = player->FindClip(Jy::PureString("in"));
    // Rewinds the "in" clip to its start, so it plays from the beginning; the playing state is
    // left as it was.
    if (in >= 0) {
      player->ActivateClip(in);
      player->SetTime(player->GetFromTime());
    }
  }
  // The world matrix is invalidated even when there is no anim or no "in" clip.
  if (mScreen != nullptr && mScreen->GetMovie().get() != nullptr && mScreen->GetMovie()->GetRoot() != nullptr)
    mScreen->GetMovie()->GetRoot()->InvalidateWorldMatrix();
}

// ---- info panes and the button row

void cDelayedActivationScreen::ActivateInfoPane() const {
  if (cLOMInfoPaneInterface* pane = cLOMInfoPaneInterface::Find("InfoPane")) pane->Activate(0);
}

void cDelayedActivationScreen::ActivateGroupInfoPane() const {
  if (cLOMInfoPaneInterface* pane = cLOMInfoPaneInterface::Find("GroupInfoPane")) pane->Activate(0);
}

void cDelayedActivationScreen::DeactivateInfoPanel() const {
  if (cLOMInfoPaneInterface* pane = cLOMInfoPaneInterface::Find("InfoPane")) pane->Deactivate(0);
}

void cDelayedActivationScreen::DeactivateGroupInfoPanel() const {
  if (cLOMInfoPaneInterface* pane = cLOMInfoPaneInterface::Find("GroupInfoPane")) pane->Deactivate(0);
}

namespace {

cButtonLayer* FindButtonLayer() {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName("ButtonLayer");
  return dynamic_cast<cButtonLayer*>(layer.get());
}

}  // namespace

void cDelayedActivationScreen::ActivateButtonLayer() { ActivateButtonLayer(mButtonSet); }

void cDelayedActivationScreen::ActivateButtonLayer(cButtonLayer::cButtonSet& set) {
  cButtonLayer* layer = FindButtonLayer();
  if (layer == nullptr) return;
  // The area is passed only when its node was found in the movie.
  layer->ChangeButtons(&set, mButtonSetArea.GetNode() != nullptr ? &mButtonSetArea : nullptr);
  layer->Activate(0);
}

void cDelayedActivationScreen::DeactivateButtonLayer() {
  if (cButtonLayer* layer = FindButtonLayer()) layer->Deactivate(0);
}

bool cDelayedActivationScreen::WatchTrailer(std::int32_t contextId) {
  // Without a hook nothing plays, and false tells the caller the trailer was not shown.
  if (sTrailerHook == nullptr) {
    JY_LOG(log_gui, Jy::logWarning, "no trailer player: the trailer of table %n is not shown", contextId);
    return false;
  }
  sTrailerHook(contextId);
  return true;
}

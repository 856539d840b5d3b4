#pragma once

#include <cstdint>

#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/OrientedScreenHandler.h"
#include "menu/layers/ButtonLayer.h"
#include "menu/widgets/ButtonSet.h"

class cGUIMsgBoxProcess;
class cLOMScreenLayer;
class cTabletScreenLayerHandler;

// The base of every menu, pause and result screen. Its activation waits
// until the screen layer grants the spots it needs (the right menu spot,
// the info-pane spot and, when asked, the whole screen), so a new screen
// never animates in while the previous one still owns the same area. It
// drives the layer's chrome (title, tooltip, Home, Back, background state),
// the side info panes, the shortcut button row, directional focus
// navigation, the keyboard focus, the screen-entered event, and the moves
// out of the menus: into a table, back to the main menu with the exit
// warnings, restarting, the operator menu and the table guide.
//
//   Collection = { Handler = { Class = cMyScreen  LockScreen = 1  TitleKey = "COLLECTION" }
//                  Movie = "collection.cfg" }
//
// Main thread only.
class cDelayedActivationScreen : public cOrientedScreenHandler {
  RTI_DECLARE_CLASS(cDelayedActivationScreen)

 public:
  static constexpr std::int32_t kTitleKeyCapacity = 64;
  // Activation flags of a screen taken down and up again around a turn.
  static constexpr std::int32_t kReactivation = 255;
  // The table data version this program reads.
  static constexpr std::int32_t kTableDataVersion = 75;

  cDelayedActivationScreen();

  void OnPostInitialize() override;
  void Activate(std::int32_t flags) override;
  bool OnPreActivate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  void Deactivated() override;
  void OnOrientationChanged(std::int32_t orientation) override;
  void SetupNodes() override {}
  void OnResolutionChanged() override {}
  virtual void OnDefaultBack();
  virtual void OnDefaultHome();
  virtual bool OnKeyEvent(GUI::sButtonEventData& event);
  virtual void OnGainKeyboardFocus();
  virtual void OnLoseKeyboardFocus();
  virtual void OnShortcutButtonEven(std::int32_t event, std::int32_t slot);
  virtual GUI::cGUINavigationNode* DoNavigation(GUI::cGUINavigationNode* focused, Jy::Point2_float direction);
  // Screens with navigable parts that are not components add them here.
  virtual void AddArtificalNavNodes(tLOMAutoNavList& list) { (void)list; }
  virtual void TriggerActivationEvent() const;

  // ---- chrome
  void SetTitleKey(const Jy::PureString& key);
  Jy::PureString GetTitleKey() const { return mTitleKey.view(); }
  void SetTitle(const Jy::PureUcs2& text, std::int32_t style);
  void HideTitle(bool force);
  void HideBackButton();
  void HideHomeButton();
  void OnStartLoad();
  void OnLoadEnd();
  void SetTooltip(std::int32_t componentId);
  void MyComponentCallback(std::int32_t event, std::int32_t componentId);
  void ShortcutButtonCallback(std::int32_t event, std::int32_t slot) { OnShortcutButtonEven(event, slot); }

  // ---- info panes and the button row
  void ActivateInfoPane() const;
  void ActivateGroupInfoPane() const;
  void DeactivateInfoPanel() const;
  void DeactivateGroupInfoPanel() const;
  void ActivateButtonLayer();
  void ActivateButtonLayer(cButtonLayer::cButtonSet& set);
  void DeactivateButtonLayer();
  void AddKeyboardEventHandler(GUI::cGUIFocusableKeyboardEventHandler* handler, bool focus);
  // The screen is being used with keys (after a key went to the layer as
  // a button, which notes buttons).
  void NoteKeyInput();
  void RemoveKeyboardEventHandler(GUI::cGUIFocusableKeyboardEventHandler* handler);

  // ---- the table game
  bool IsPauseMenu() const;
  // The running table's context id; -1 when no table game runs.
  std::int32_t GetPlayTableID() const;
  // False (with "PATCH_REQUIRED" opened) for a table that needs a newer
  // program.
  bool CheckTableVersion(std::int32_t requiredVersion) const;
  void ChangeToGame(std::int32_t contextId, std::int32_t gameType, std::int32_t tableType, bool unused);
  void ChangeToMainMenu();
  void OnExitToMainMenu_Yes(cGUIMsgBoxProcess* process);
  bool NeedExitWarning(std::int32_t unused, Jy::PureString& key) const;
  bool NeedRestartWarning(bool& boosterLost) const;
  bool OnResumeGame() const { return true; }
  void RestartTable(bool deactivatePauseMenu) const;
  void DeactivatePauseMenu() const;
  void StartOpMenu() const;
  void StartTableGuide();
  void SetActiveGuidePage(std::int32_t page);
  void StopTableGuide();
  void SetTableViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void ResetTableViewport();

  // Shows the trailer of a table (-1: the active one) in the platform's
  // player, or a message box when it has none; installed by the program.
  using TrailerHook = void (*)(std::int32_t contextId);
  static void SetTrailerHook(TrailerHook hook) { sTrailerHook = hook; }
  // False (logged) without an installed hook.
  static bool WatchTrailer(std::int32_t contextId);
  // ---- the screen's own animation
  // The clip "in" of the animation node set to its start (a node without
  // one keeps its clip), and the movie's root placed anew before it is
  // drawn.
  void StartInClip(const cGUIJYMovieNodeOwner& anim) const;

  cLOMScreenLayer* GetScreenLayer() const;
  // The layer's chrome, or null.
  cTabletScreenLayerHandler* GetChrome() const;
  GUI::cGUIFocusableKeyboardEventHandler& GetKeyboardHandler() { return mKeys; }
  cGUIMultiScreenButton::cScreenNavNode& GetHomeNode() { return mHomeNode; }
  cGUIMultiScreenButton::cScreenNavNode& GetBackNode() { return mBackNode; }
  cButtonLayer::cButtonSet& GetButtonSet() { return mButtonSet; }
  const cGUIJYMovieNodeOwner& GetButtonSetArea() const { return mButtonSetArea; }
  bool HoldsRightMenuSpot() const { return mRightMenuSpot; }
  bool HoldsInfoPaneSpot() const { return mInfoPaneSpot; }
  bool HoldsScreenLock() const { return mScreenLocked; }
  bool IsActivationEventSent() const { return mActivationEventSent; }
  std::int32_t GetActivationFlags() const { return mFlags; }
  void SetButtonSetAreaName(const Jy::PureString& name) { mButtonSetAreaName = name; }

  // Properties, in registration order.
  bool mLockMenuSpot = true;
  bool mLockInfoPaneSpot = false;
  // A screen takes the whole screen only when its config asks.
  bool mLockScreen = false;
  bool mTableNameToTitle = false;
  bool mUseBackButton = true;
  bool mUseHomeButton = true;
  bool mDisableTooltip = false;
  bool mOnlineStateRequired = false;
  bool mHandleAVC = false;
  bool mUseAutoNav = true;
  bool mStartBGChangeASAP = false;
  std::int32_t mBGState = 0;
  Jy::String mButtonSetAreaName;

 protected:
  // Opens the exit box with the key.
  void OpenExitBox(const Jy::PureString& key);
  void BindButtonSetArea();
  void SetTitleFromTable();

 private:
  static inline TrailerHook sTrailerHook = nullptr;
  bool mRightMenuSpot = false;
  bool mInfoPaneSpot = false;
  bool mActivationEventSent = false;
  std::int32_t mFlags = 0;
  bool mScreenLocked = false;
  Jy::EmbeddedString<kTitleKeyCapacity> mTitleKey;
  cGUIMultiScreenButton::cScreenNavNode mHomeNode;
  cGUIMultiScreenButton::cScreenNavNode mBackNode;
  cButtonLayer::cButtonSet mButtonSet;
  cGUIJYMovieNodeOwner mButtonSetArea;
  GUI::tGUIFocusableKeyboardEventHandler<cDelayedActivationScreen> mKeys;
};

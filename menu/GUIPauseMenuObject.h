#pragma once

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/HeldTablePicture.h"
#include "menu/HudPlanes.h"
#include "menu/InGameGUILayer.h"
#include "menu/InGameUIInterface.h"
#include "menu/LOMMenuObject.h"
#include "menu/LOMRenderFlags.h"
#include "platformlib/core/PPtr.h"
#include "table/PlayTable.h"

class cZaruvidMetaGame;
class cLOMScreenLayer;
namespace GUI {
class cGUILayer;
class cGUIScreen;
}  // namespace GUI

namespace Jy {
class LoadRepository;
class UploadRepository;
}  // namespace Jy

// The in-game menu host of a table: the in-game HUD over the running table
// while it plays, the pause screens while it is paused, the notices the
// HUD shows, the hot-seat result list, and the way back to the main menu.
// The table's game-flow object embeds it, hands it to its playable tables
// as their screens and screen hooks, and tells it the table the HUD draws
// (SetTable).
//
// The pause screens are the screens of the menu's main screen layer (the
// one answering IsMainScreenLayer): "PauseScreen" for single play and hot
// seat, "MultiPauseScreen" online, "SSPauseScreen" in split screen,
// "AvatarScreen" for the player's avatar. The table counts as paused while
// that layer is active, unless only its "SkinOnlyScreen" is (the layer
// also shows the end of a game, "ResultScreen"). A configuration without a
// main screen layer, or one whose layer lacks the pause screen asked for,
// keeps the host's own pause:
// the table shows held, shaded to kPauseShade of its brightness, the
// confirm button of the active input node resumes play and the fourth face
// button asks for a restart, which the game-flow object takes with
// TakeRestartRequest.
//
// The HUD is active exactly while the pause screens are closed: each
// process() switches it, firing the parameter holder's HUD events once per
// change. The host reaches it only through cInGameUIInterface.
//
// Its GUI layers (the standard message-box layer among them) come from its
// configuration and join the GUI root like any menu host's, so the boxes
// the table asks while it runs are drawn and answered over it.
//
// Drawing: while the HUD draws the table (RenderTable() false) the
// game-flow object leaves the frame to RenderGUIToPrimary, which draws the
// HUD's table and pieces, or the held table and the pause screens over it,
// then applies the post effect; while a message box is open the boxes are
// drawn after it.
class cGUIPauseMenuObject : public PlayTableScreen, public TableScreenHooks {
 public:
  cGUIPauseMenuObject();
  ~cGUIPauseMenuObject() override;
  cGUIPauseMenuObject(const cGUIPauseMenuObject&) = delete;
  cGUIPauseMenuObject& operator=(const cGUIPauseMenuObject&) = delete;

  // Buttons of the input node the pause screens answer (gamepad bits).
  static constexpr std::uint32_t kConfirmButton = 1u << 0;
  static constexpr std::uint32_t kRestartButton = 1u << 3;
  static constexpr std::int32_t kMaxHotseatResults = 4;
  // The main screen layer's screen that shows a hot-seat game's end.
  static constexpr const char* kHotseatResultScreen = "HSResultScreen";
  // Render-target flags: the primary target, menus covering the display,
  // the depth cleared before the primary pass, a message box open.
  static constexpr std::uint32_t kPrimaryTarget = 0x1;
  static constexpr std::uint32_t kCoveringMenus = 0x1005;
  static constexpr std::uint32_t kMessageBoxOpen = LOMRenderFlags::kMessageBoxOpen;
  // The share of its brightness the table keeps behind the pause screens.
  static constexpr float kPauseShade = 0.5f;

  // Appends the layers of the menu's configuration ("pause_menu.cfg"); a
  // file that does not exist adds none (logged).
  void CreateFrom(const Jy::PureString& cfg) { mLayers.CreateFrom(cfg); }
  // Appends a layer the game-flow object makes itself (before addTo).
  void AddGUILayer(GUI::cGUILayer* layer) { mLayers.AddGUILayer(layer); }

  // ---- menu-host life cycle
  // The layers load (on the loader thread).
  void addTo(Jy::LoadRepository& repository) { mLayers.addTo(repository); }
  // The GUI library takes uploads on the main thread only: see upload().
  void initialize(Jy::UploadRepository&) {}
  // The layers' uploads, then the drawing programs on the display's
  // graphics context.
  void upload();
  // The layers join the GUI root; the HUD comes on.
  void postInitialize();
  void removeFrom();
  // Closes the pause screens, takes the HUD and the layers down and forgets
  // the notices, results and table.
  void destroy();
  // The HUD on while the pause screens are closed, off while they are open;
  // then the GUI root's pass and the pause screens' buttons.
  void process(float dt);
  // The HUD's table and layout, while the HUD is active; the GUI root's
  // layers.
  void prerender();
  // Draws with the stored render-target flags (the secondary target is
  // never among them).
  void render() { RenderGUIToPrimary(mRenderTargetFlags); }
  void SetRenderTargetFlags(std::uint32_t flags) { mRenderTargetFlags = flags; }
  // Relays a display size change to the HUD and the GUI root.
  void OnResolutionChanged();

  // The table the HUD and the paused screen draw, with the hot-seat meta
  // game (null for none); null before the table shows and after it goes.
  void SetTable(Table* host, const cZaruvidMetaGame* metaGame);
  Table* GetTable() const { return mTable; }

  // ---- what the table's game-flow object asks
  bool IsActive() const { return true; }
  // The pause screens are open: the main screen layer is active and not
  // only on its skin-only screen (or the host's own pause is on).
  bool IsPauseMenuActive() const;
  // Paused, and not running the table guide.
  bool IsTablePaused() const { return IsPauseMenuActive() && !mTableGuide; }
  // Whether the game-flow object draws the table itself: while paused only
  // for the table guide; while playing when the HUD does not (or there is
  // no HUD).
  bool RenderTable() const;
  // Whether the host draws the table, held, behind the pause screens: while
  // paused with a table and not running the table guide.
  bool DrawsHeldTable() const;
  // kCoveringMenus while the main screen layer (or the host's own pause)
  // is active, else kPrimaryTarget; with kMessageBoxOpen while a message
  // box is.
  std::uint32_t GetRenderTargetFlags() const;
  // Nothing without kPrimaryTarget: the HUD's table and pieces, or the
  // pause screens; then the post effect and, with kMessageBoxOpen, the
  // boxes. The flags are kept for render().
  void RenderGUIToPrimary(std::uint32_t flags);
  // The main screen layer on the screen: navigated to as an entry point
  // when the layer is active already, else the layer comes up on it.
  void Activate(const Jy::PureString& screen, std::uint32_t flags);
  // Opens the pause screen of the game type (or the host's own pause).
  void OnPause();
  // Opens the avatar screen.
  void OnPauseToAvatar();
  // Closes the host's own pause: play counts down and resumes.
  void Resume() { mPaused = false; }
  // Leaves the table for the menus: through the main screen layer's
  // "LoadingScreen", or at once when there is none (once the game flow is
  // free).
  void ChangeToMainMenu();
  // The menu screens close the pause screens and the info panes (play
  // resumes); the HUD comes back with the next process().
  void OnDeactivatePauseMenu();
  // The HUD's pieces stop (start) being drawn; the table is drawn either
  // way.
  void HideTableGUI();
  void ShowTableGUI();
  bool IsTableGUIHidden() const { return mTableGUIHidden; }
  void SetTableGuide(bool running) { mTableGuide = running; }
  bool IsTableGuideRunning() const { return mTableGuide; }
  // The layers have joined the GUI root (the operator-menu layer may be
  // reached).
  bool AreLayersPosted() const { return mLayersPosted; }
  // True once after the player asked for a restart.
  bool TakeRestartRequest();

  // ---- the HUD's notices (nothing, or false, without a HUD)
  void SetNotify(const Jy::PureUcs2& text);
  void ResetNotify();
  bool IsNotifyWindowRdy() const { return mHud != nullptr && mHud->IsNotifyWindowRdy(); }
  bool IsNotifyCounterActive() const { return mHud != nullptr && mHud->IsNotifyCounterActive(); }
  void OnResetTable();

  // ---- TableScreenHooks
  void playTrophySound() override;
  void setNotify(const Jy::Ucs2& text) override { SetNotify(text); }

  // ---- PlayTableScreen
  bool messageBoxShown() override;
  bool tablePaused() override { return IsTablePaused(); }
  bool pauseMenuActive() override { return IsPauseMenuActive(); }
  void openPauseMenu() override { OnPause(); }
  void resetNotices() override { ResetNotify(); }
  bool notifyWindowReady() override { return IsNotifyWindowRdy(); }
  void showHotseatResults(const HotseatResult* results, std::int32_t count) override;
  bool openFactorySettingsWarning() override;
  bool showsGameResults() override { return mShowsGameResults; }
  // A table played without the menus leaves its game end on the table.
  void SetShowsGameResults(bool shows) { mShowsGameResults = shows; }

  // The hot-seat result list, highest player first.
  std::int32_t GetHotseatResultCount() const { return mHotseatResultCount; }
  const HotseatResult& GetHotseatResult(std::int32_t index) const { return mHotseatResults[index]; }
  std::int32_t GetResolutionChanges() const { return mResolutionChanges; }
  // The in-game HUD: the layer "InGameGUI" of the configuration, null
  // without one (or before the layers joined the GUI root).
  cInGameGUILayer2* GetInGameGUI() const { return dynamic_cast<cInGameGUILayer2*>(mHud); }
  cInGameUIInterface* GetHud() const { return mHud; }
  cLOMScreenLayer* GetMainScreenLayer() const { return mMainScreenLayer.get(); }
  // The layers of the menu's configuration.
  const cLOMMenuObject& GetLayers() const { return mLayers; }

  std::int32_t gameType = 0;

 private:
  void OnOperatorMenuChosen(cGUIMsgBoxProcess* process);
  void ForgetFactoryWarning();
  void OpenPauseScreen(const char* screen);
  void FindLayers();
  void ForgetLayers();
  void FireHudEvent(bool activated);

  bool mPaused = false;
  bool mTableGUIHidden = false;
  bool mTableGuide = false;
  bool mRestartRequested = false;
  bool mPostInitialized = false;
  bool mLayersPosted = false;
  bool mNoScreensLogged = false;
  bool mShowsGameResults = true;
  std::uint32_t mRenderTargetFlags = 0;
  HotseatResult mHotseatResults[kMaxHotseatResults];
  std::int32_t mHotseatResultCount = 0;
  std::int32_t mResolutionChanges = 0;
  Table* mTable = nullptr;
  const cZaruvidMetaGame* mMetaGame = nullptr;
  // The layer "InGameGUI" as the host knows it; the GUI root holds it.
  cInGameUIInterface* mHud = nullptr;
  cHudPlanes mPlanes;
  // The held table's picture behind the pause and result screens.
  cHeldTablePicture mHeldPicture;
  cLOMMenuObject mLayers;
  Jy::SharedPointer<cLOMScreenLayer> mMainScreenLayer;
  GUI::cGUIScreen* mSkinOnlyScreen = nullptr;
  // The factory-settings warning while its process lives.
  PlatformLib::PPtr<cGUIMsgBoxProcess> mFactoryWarning;
};

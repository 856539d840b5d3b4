#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/HudPlanes.h"
#include "menu/InGameGUILayer.h"
#include "menu/LOMMenuObject.h"
#include "menu/LOMRenderFlags.h"
#include "platformlib/core/PPtr.h"
#include "table/PlayTable.h"

class cZaruvidMetaGame;

namespace Jy {
class LoadRepository;
class UploadRepository;
}  // namespace Jy

// The in-game menu host of a table: the in-game HUD over the running table
// while it plays, the pause screens while it is paused, the notice the HUD
// shows, the hot-seat result list, and the way back to the main menu. The
// table's game-flow object embeds it, hands it to its playable tables as
// their screens and tells it the table the HUD draws (SetTable).
//
// While the pause screens are open the confirm button of the active input
// node resumes play (the pause button would open them again in the same
// pass) and the fourth face button asks for a restart, which the game-flow
// object takes with TakeRestartRequest. The HUD is active exactly while
// they are closed: each process() switches it. The pause screens are not
// built yet; in their place the table shows held, shaded to kPauseShade of
// its brightness.
//
// Its GUI layers (the standard message-box layer among them) come from its
// configuration and join the GUI root like any menu host's, so the boxes
// the table asks while it runs are drawn and answered over it.
//
// Drawing: while the HUD draws the table (RenderTable() false) the
// game-flow object leaves the frame to RenderGUIToPrimary, which draws the
// HUD's table and pieces, or the paused table, then applies the post
// effect; while a message box is open the boxes are drawn after it.
class cGUIPauseMenuObject : public PlayTableScreen {
 public:
  cGUIPauseMenuObject() = default;
  ~cGUIPauseMenuObject() override;
  cGUIPauseMenuObject(const cGUIPauseMenuObject&) = delete;
  cGUIPauseMenuObject& operator=(const cGUIPauseMenuObject&) = delete;

  // Buttons of the input node the pause screens answer (gamepad bits).
  static constexpr std::uint32_t kConfirmButton = 1u << 0;
  static constexpr std::uint32_t kRestartButton = 1u << 3;
  static constexpr std::int32_t kMaxHotseatResults = 4;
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
  // Draws with the stored render-target flags.
  void render() { RenderGUIToPrimary(mRenderTargetFlags); }
  // Relays a display size change to the HUD and the GUI root.
  void OnResolutionChanged();

  // The table the HUD and the paused screen draw, with the hot-seat meta
  // game (null for none); null before the table shows and after it goes.
  void SetTable(Table* host, const cZaruvidMetaGame* metaGame) { mInGameGUI.SetTable(host, metaGame); }

  // ---- what the table's game-flow object asks
  bool IsActive() const { return true; }
  bool IsPauseMenuActive() const { return mPaused; }
  // The pause screens are open and the table does not run behind them.
  bool IsTablePaused() const { return mPaused; }
  // Whether the game-flow object draws the table itself: never, the HUD
  // (or, while paused, the pause screens) does.
  bool RenderTable() const { return mPaused ? false : mInGameGUI.UseDefaultTableRender(); }
  // kCoveringMenus while the pause screens are open, else kPrimaryTarget;
  // with kMessageBoxOpen while a message box is.
  std::uint32_t GetRenderTargetFlags() const;
  // Nothing without kPrimaryTarget: the HUD's table and pieces, or the
  // paused table under the pause screens; then the post effect and, with
  // kMessageBoxOpen, the boxes. The flags are kept for render().
  void RenderGUIToPrimary(std::uint32_t flags);
  // Opens the pause screens.
  void OnPause() { mPaused = true; }
  // Closes them: play counts down and resumes.
  void Resume() { mPaused = false; }
  // Leaves the table for the menus (once the game flow is free).
  void ChangeToMainMenu();
  // The menu screens close the pause screens (play resumes).
  void OnDeactivatePauseMenu() { Resume(); }
  // The table guide hides the HUD while it runs.
  void HideTableGUI() { mTableGUIHidden = true; }
  void ShowTableGUI() { mTableGUIHidden = false; }
  bool IsTableGUIHidden() const { return mTableGUIHidden; }
  void SetTableGuide(bool running) { mTableGuide = running; }
  bool IsTableGuideRunning() const { return mTableGuide; }
  // True once after the player asked for a restart.
  bool TakeRestartRequest();

  // ---- the HUD's notice
  void SetNotify(const Jy::PureUcs2& text) { mNotify = text; }
  void ResetNotify() { mNotify = Jy::Ucs2(); }
  const Jy::Ucs2& GetNotify() const { return mNotify; }
  bool IsNotifyWindowRdy() const { return mPostInitialized; }
  void OnResetTable() { ResetNotify(); }

  // ---- PlayTableScreen
  bool messageBoxShown() override;
  bool tablePaused() override { return IsTablePaused(); }
  bool pauseMenuActive() override { return IsPauseMenuActive(); }
  void openPauseMenu() override { OnPause(); }
  void resetNotices() override { ResetNotify(); }
  void showHotseatResults(const HotseatResult* results, std::int32_t count) override;
  bool openFactorySettingsWarning() override;

  // The hot-seat result list, highest player first.
  std::int32_t GetHotseatResultCount() const { return mHotseatResultCount; }
  const HotseatResult& GetHotseatResult(std::int32_t index) const { return mHotseatResults[index]; }
  std::int32_t GetResolutionChanges() const { return mResolutionChanges; }
  // The in-game HUD (the layer "InGameGUI").
  cInGameGUILayer2& GetInGameGUI() { return mInGameGUI; }
  // The layers of the menu's configuration.
  const cLOMMenuObject& GetLayers() const { return mLayers; }

  std::int32_t gameType = 0;

 private:
  void OnOperatorMenuChosen(cGUIMsgBoxProcess* process);
  void ForgetFactoryWarning();

  bool mPaused = false;
  bool mTableGUIHidden = false;
  bool mTableGuide = false;
  bool mRestartRequested = false;
  bool mPostInitialized = false;
  std::uint32_t mRenderTargetFlags = 0;
  Jy::Ucs2 mNotify;
  HotseatResult mHotseatResults[kMaxHotseatResults];
  std::int32_t mHotseatResultCount = 0;
  std::int32_t mResolutionChanges = 0;
  cInGameGUILayer2 mInGameGUI;
  cHudPlanes mPlanes;
  cLOMMenuObject mLayers;
  // The factory-settings warning while its process lives.
  PlatformLib::PPtr<cGUIMsgBoxProcess> mFactoryWarning;
};

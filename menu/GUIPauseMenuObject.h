#pragma once

#include <cstdint>

#include "jy/core/Config.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "table/PlayTable.h"

namespace Jy {
class LoadRepository;
class UploadRepository;
}  // namespace Jy

// The in-game menu host of a table: the pause screens over the running
// table, the notice the HUD shows, the hot-seat result list, and the way
// back to the main menu. The table's game-flow object embeds it and hands it
// to its playable tables as their screens.
//
// While the pause screens are open the confirm button of the active input
// node resumes play (the pause button would open them again in the same
// pass) and the fourth face button asks for a restart, which the game-flow
// object takes with TakeRestartRequest.
class cGUIPauseMenuObject : public PlayTableScreen {
 public:
  // Buttons of the input node the pause screens answer (gamepad bits).
  static constexpr std::uint32_t kConfirmButton = 1u << 0;
  static constexpr std::uint32_t kRestartButton = 1u << 3;
  static constexpr std::int32_t kMaxHotseatResults = 4;

  // Reads the menu's configuration (its screens' descriptions); a file that
  // is missing or damaged leaves the menu with none (false).
  bool CreateFrom(const Jy::PureString& cfg);
  const Jy::Config& GetConfig() const { return mConfig; }

  // ---- menu-host life cycle
  void addTo(Jy::LoadRepository&) {}
  void initialize(Jy::UploadRepository&) {}
  void upload() {}
  void postInitialize() { mPostInitialized = true; }
  void removeFrom() {}
  // Closes the pause screens and forgets the notices and results.
  void destroy();
  // While the pause screens are open: their buttons.
  void process(float dt);
  void prerender() {}
  void render() {}
  void OnResolutionChanged() { ++mResolutionChanges; }

  // ---- what the table's game-flow object asks
  bool IsActive() const { return true; }
  bool IsPauseMenuActive() const { return mPaused; }
  // The pause screens are open and the table does not run behind them.
  bool IsTablePaused() const { return mPaused; }
  // The screens draw over the table.
  bool RenderTable() const { return true; }
  std::uint32_t GetRenderTargetFlags() const { return mRenderTargetFlags; }
  void RenderGUIToPrimary(std::uint32_t flags) { mRenderTargetFlags = flags; }
  // Opens the pause screens.
  void OnPause() { mPaused = true; }
  // Closes them: play counts down and resumes.
  void Resume() { mPaused = false; }
  // Leaves the table for the menus (once the game flow is free).
  void ChangeToMainMenu();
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

  // The hot-seat result list, highest player first.
  std::int32_t GetHotseatResultCount() const { return mHotseatResultCount; }
  const HotseatResult& GetHotseatResult(std::int32_t index) const { return mHotseatResults[index]; }
  std::int32_t GetResolutionChanges() const { return mResolutionChanges; }

  std::int32_t gameType = 0;

 private:
  bool mPaused = false;
  bool mRestartRequested = false;
  bool mPostInitialized = false;
  std::uint32_t mRenderTargetFlags = 0;
  Jy::Ucs2 mNotify;
  HotseatResult mHotseatResults[kMaxHotseatResults];
  std::int32_t mHotseatResultCount = 0;
  Jy::Config mConfig;
  std::int32_t mResolutionChanges = 0;
};

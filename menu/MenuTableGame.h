#pragma once

#include <cstdint>
#include <string>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

class DataBufferIOHandler;
class GameFlowObject;
class cGUIPauseMenuObject;
class TableInfo;
struct sViewportDefinition;

// What the menus may ask of the table game that runs beneath them. The
// table's game-flow object lives above the menus and installs itself as the
// current one while it exists; without one no table game runs. Main thread
// only.
class cMenuTableGame {
 public:
  virtual ~cMenuTableGame() = default;

  // The installed game, or null.
  static cMenuTableGame* Current() { return sCurrent; }
  // Installs one (null: none) and returns the previous one.
  static cMenuTableGame* Install(cMenuTableGame* game);

  // Makes the game-flow object of a table game the player starts; the
  // application installs it (null: no table can be started).
  using Factory = GameFlowObject* (*)(const TableInfo& info, std::int32_t gameType);
  static Factory SetFactory(Factory factory);
  static GameFlowObject* Create(const TableInfo& info, std::int32_t gameType);

  // The running table's context id.
  virtual std::int32_t GetPlayTableID() const = 0;
  // -1 two tables, 0 single play, 1 online multiplay, 2 to 4 hot seat.
  virtual std::int32_t GetGameType() const = 0;
  virtual bool HasActiveBooster() const = 0;
  // A running table with its host.
  virtual bool HasTable() const = 0;
  virtual bool IsGameRunning() const = 0;
  virtual bool IsGameOver() const = 0;
  // The table guide stored the table's state to bring it back.
  virtual bool HasTableGuideSaveData() const = 0;
  virtual void ResetBoosters() = 0;
  virtual void Restart() = 0;
  virtual cGUIPauseMenuObject& GetPauseMenu() = 0;
  virtual void OpenOperatorMenu() = 0;
  virtual void HowToPlayStart() = 0;
  virtual void HowToPlayPage(std::int32_t page) = 0;
  virtual void HowToPlayFinish() = 0;
  // The running table host's viewport record; null without a table.
  virtual sViewportDefinition* GetViewport() = 0;
  // The input controller's current orientation.
  virtual std::int32_t GetInputOrientation() const = 0;
  // The running table's stored state appended at the cursor; false when it
  // did not fit or no table runs.
  virtual bool GetStoredState(DataBufferIOHandler& out) = 0;
  // Applies a stored state; false (the table untouched) when refused.
  virtual bool SetStoredState(DataBufferIOHandler& in) = 0;
  // The player's settings changed in the profile (in the pause menu): the
  // running table takes what it keeps from them at once. Nothing without
  // a table.
  virtual void ApplyProfileSettings() {}
  // The flipper sensitivity the settings screens changed, for the running
  // table; a game without a table has nothing to apply it to.
  virtual void SetArmSensitivity(float sensitivity) { (void)sensitivity; }
  // The state the table guide stored to bring the game back (null: none).
  virtual void SetTGSaveData(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data) { (void)data; }
  // The running table's bookkeeping statistics from its operator menu: the
  // count, a statistic's name and its value text all time or since the last
  // reset (empty outside 0 to count - 1). A game without a table has none.
  virtual std::int32_t GetStatsNum() const { return 0; }
  virtual std::u16string GetStatName(std::int32_t index) const {
    (void)index;
    return {};
  }
  virtual std::u16string GetStatValue(std::int32_t index, bool allTime) const {
    (void)index;
    (void)allTime;
    return {};
  }
  // The values since the last reset start again.
  virtual void ResetBookings() {}

 private:
  static inline cMenuTableGame* sCurrent = nullptr;
  static inline Factory sFactory = nullptr;
};

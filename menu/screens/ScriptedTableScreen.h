#pragma once

#include <cstdint>

#include "menu/screens/TableScreen.h"
#include "platformlib/process/Process.h"

// A table screen with one menu list whose options show and hide themselves
// by asking the screen about the table: a snapshot of the table's record
// taken at every activation and every change of the table list, offered
// through script functions. When the snapshot changes while the screen is
// up, list 0 is laid out again.
//
//   TableScreen = { Handler = { Class = cScriptedTableScreen
//                               CustomInterface = cScriptedTableScreenMenuInterface  MenuSet = { ... } }
//                   Movie = "table_screen.cfg" }
//
// Script functions (all without arguments): "IsPackage", "IsStartable",
// "IsUpdateAvailable", "IsTrailerDisabled", "IsWatchTrailerButtonVisible",
// "IsSkinned", "CheckTableVersion", "GetSkinSelectKey",
// "GetSkinSelectTooltipKey", "OpenTeamManagement", "IsSkillzAvailable",
// "IsDeleteTableEnabled", "StartSkillzGame". Main thread only.
class cScriptedTableScreen : public cTableScreen {
  RTI_DECLARE_CLASS(cScriptedTableScreen)

 public:
  // What the options ask of the table's record.
  struct sTableState {
    std::uint8_t recordState = 0;
    // Its group holds more than one table.
    bool package = false;
    bool startable = false;
    bool updateAvailable = false;
    bool trailerDisabled = false;
    // A base table, or one of a base table's skins.
    bool skinned = false;

    bool operator==(const sTableState&) const = default;
  };

  cScriptedTableScreen() = default;

  bool CheckTableState() override;
  // Always list 0: its options re-read the functions.
  void OnTableStateChanged() override;

  // The snapshot of the table's record now; all zero without a record.
  void GetTableState(sTableState& state) const;
  const sTableState& GetSnapshot() const { return mSnapshot; }

  // ---- the menu scripts' functions
  bool IsPackage() const { return mSnapshot.package; }
  bool IsStartable() const { return mSnapshot.startable; }
  bool IsUpdateAvailable() const { return mSnapshot.updateAvailable; }
  bool IsTrailerDisabled() const { return mSnapshot.trailerDisabled; }
  bool IsWatchTrailerButtonVisible() const;
  bool IsSkinned() const { return mSnapshot.skinned; }
  // Whether the program plays the table: false without a record (nothing
  // shown) and, with "PATCH_REQUIRED", for a table that needs a newer one.
  bool CheckTableVersion();
  Jy::PureString GetSkinSelectKeyText() const { return GetSkinSelectKey(); }
  Jy::PureString GetSkinSelectTooltipKeyText() const { return GetSkinSelectTooltipKey(); }
  // No team play here.
  void OpenTeamManagement() {}
  // No tournament service here.
  bool IsSkillzAvailable() const { return false; }
  bool IsDeleteTableEnabled() const { return true; }
  // Starts the tournament game's process, which has nothing to do here.
  void StartSkillzGame();

 private:
  sTableState mSnapshot;
};

// "cScriptedTableScreenMenuInterface": the menu interface of a
// cScriptedTableScreen.
class cScriptedTableScreenMenuInterface : public tGUIMenuInterface<cScriptedTableScreen> {
  RTI_DECLARE_CLASS(cScriptedTableScreenMenuInterface)

 public:
  cScriptedTableScreenMenuInterface() = default;
};

// The tournament game ("cSkillzGameProcess"): no tournament service exists
// on this platform, so it does no work; it runs until stopped.
class cJXSkillzGameProcess : public PlatformLib::Process {
 public:
  cJXSkillzGameProcess() : Process("cSkillzGameProcess", true) {}

 protected:
  bool OnWork(double) override { return false; }
};

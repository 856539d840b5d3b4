#pragma once

#include <cstdint>

#include "content/DownloadTableProcess.h"
#include "jy/core/String.h"
#include "menu/screens/TableScreen.h"
#include "platformlib/core/PPtr.h"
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
// "IsDeleteTableEnabled", "StartSkillzGame"; for the options, with a text
// argument, "IsPlayOffered" and "IsDownloadOffered" (the first row's PLAY
// or DOWNLOAD, whose press is "DownloadOffered"), "IsUpdateOffered" and
// "IsDeletable" (the table's package is a download the player may delete;
// "DeleteDownload" asks and deletes it). Main thread only.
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
  // For the options' "IsActive" (text ignored): a table the catalogue
  // offers and the player has not installed is downloaded, any other
  // played; the update the snapshot saw; a table installed from a package
  // in the player's library, which deleting removes (the game's own
  // tables are not).
  bool IsDownloadOffered(const Jy::PureString&) const;
  bool IsPlayOffered(const Jy::PureString& unused) const { return !IsDownloadOffered(unused); }
  bool IsUpdateOffered(const Jy::PureString&) const { return mSnapshot.updateAvailable; }
  bool IsDeletable(const Jy::PureString&) const;
  // Downloads the table the catalogue offers (UpdateTable's process); a
  // download still running is not started again.
  void DownloadOffered(std::int32_t unused);
  // DeleteTable for an option's press.
  void DeleteDownload(std::int32_t) { DeleteTable(); }
  // Starts the tournament game's process, which has nothing to do here.
  void StartSkillzGame();

 private:
  sTableState mSnapshot;
  PlatformLib::PPtr<cZaruvidDownloadTableProcess> mDownload;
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

#pragma once

#include <cstdint>

#include "content/ProfileTables.h"
#include "content/TableInfo.h"
#include "gui/GUIJYTexture.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"

class cPreviewTableInfo;

// One table of the table list: the installed record merged with the
// catalogue entry that tells about it. Shared: whoever looks one up holds it
// for the duration of its call. Main thread only.
class cTableInfoBase : public Jy::VSharedObject {
 public:
  // state: -1 no source yet; 0 not shown; 1 announced later; 2 coming soon;
  // 3 downloadable; 6 installed. Startable is above 3.
  static constexpr std::int8_t kStateInstalled = 6;
  // Tables that are not installed follow the installed ones in the menus.
  static constexpr std::int32_t kNotInstalledIndexOffset = 2048;

  std::int32_t contextId;
  std::int32_t guiIndex = -1;
  std::int32_t leaderboardIdAllTime = -1;
  std::int32_t leaderboardIdMulti = -1;
  std::int32_t leaderboardIdExtra = -1;
  cGUIJYTexture icon;
  cGUIJYTexture iconUnlocked;
  // The installed record; valid while hasTableInfo.
  TableInfo tableInfo;
  // The catalogue entry (the catalogue owns it); null without one.
  cPreviewTableInfo* preview = nullptr;
  std::int8_t groupId = -1;
  std::int8_t state = -1;
  std::int8_t guiCategory = -1;
  // Context id of the selected skin (base tables), and of the one before.
  std::int8_t activeSkin = -1;
  std::int8_t previousSkin = -1;
  bool skinChosen = false;
  bool hasTableInfo = false;
  // For a skin: its base table's record (the holder keeps both alive).
  cTableInfoBase* parent = nullptr;
  // For a base table: its skins, in menu order.
  Jy::DynamicArray<cTableInfoBase*> skins;

  explicit cTableInfoBase(std::int32_t id) : contextId(id) {}

  bool IsStartable() const { return state > 3; }
  bool IsVisible() const { return state >= 1; }
  bool IsBaseTable() const;
  bool IsGroup() const;
  // Its group id is shared by another record of the holder's list.
  bool IsRealGroup() const;
  bool IsHidden() const;
  bool IsTrailerDisabled() const;
  bool IsUpdateAvailable() const;
  // A skin that is new and not installed, or a catalogue "New" date not past.
  bool IsNewTable() const;
  std::int32_t GetGUIIndex() const;
  Jy::String GetName() const;
  Jy::String GetDescription() const;
  Jy::PureString GetShortName() const;
  Jy::PureString GetSkinPath() const;
  const float* GetSkinColor1() const;
  const float* GetSkinColor2() const;
  std::int32_t GetRequiredAppVersion() const;
  std::int32_t GetNameVO() const { return hasTableInfo ? tableInfo.nameVoiceOver : -1; }
  std::int32_t GetAchivementNum() const;
  // -1 outside slots 0 to 14 and without an installed record.
  std::int32_t GetAchivementId(std::int32_t slot) const;
  const Jy::String& GetDataPath() const { return tableInfo.dataPath; }
  Jy::PureString GetPackageName() const;
  Jy::PureString GetPackageKey() const;
  Jy::PureString GetPackageDescription() const;
  Jy::PureString GetPackageDescriptionNoToken() const;
  Jy::PureString GetPackBackgroundTexture() const;
  Jy::PureString GetPackTrailerTexture() const;
  Jy::PureString GetFeatures() const;
  Jy::PureString GetTrailer() const;
  bool HasTrailer() const { return GetTrailer().length > 0; }
  // The catalogue's key, else "COMING_SOON_MESSAGE".
  Jy::PureString GetComingSoonMsgKey() const;
  // The package's file name, with or without its extension.
  Jy::String GetFileName(bool withExtension) const;
  std::int32_t GetPLTID() const;
  // No source holds a weekly leaderboard id: always -1.
  std::int32_t GetWeeklyLeaderboardID() const { return -1; }
  // The menu skin the GUI skin handler shows with this table: menu skins are
  // named by the table's context id.
  std::int32_t GetGUISkinNumber() const { return contextId; }
  Jy::Texture* GetIconTexture(bool unused = false) const;
  Jy::Texture* GetIconTextureUnlocked(bool unused = false) const;
  // The selected skin's record, or null.
  Jy::SharedPointer<cTableInfoBase> GetActiveSkin() const;
  // Selects a skin by context id, marks it in the profile and asks for a
  // save; false (nothing changes) when no skin has it.
  bool SetActiveSkin(std::int32_t skinContextId);
  // The installed record to start: this one's, or for a base table its
  // selected (else last) skin's that reaches the state; null when none.
  const TableInfo* GetTableInfo(std::int32_t minimumState) const;

  // Merges an installed record / a catalogue entry.
  void AddDataSource(const TableInfo& installed);
  void AddDataSource(cPreviewTableInfo& entry);
  // Forgets the catalogue entry (it is about to be replaced).
  void InvalidatePreviewSource();
  // The installed record is gone: back to the catalogue entry (or hidden).
  void InvalidateTableInfoSource();
  // For an installed record whose record is no longer published.
  void CheckTableInfoSource();
  // A base table takes the highest state of its skins, selects its first
  // skin when none is, counts installed skins into the profile's weight and
  // keeps its skins in menu order.
  void CheckSkins();
  // A base table whose skin was not chosen in this run takes the first skin
  // the profile's nodes mark as selected.
  void CheckDefaulSelectedSkin(const UserProfileTablesSection& nodes);
  // Points the icons at the installed record's (else the catalogue's) again.
  void LoadTableIcons();
  // One line for people: context id, name, state, menu index, skins and
  // what the catalogue says of it.
  Jy::String Describe() const;

  // The menu order: smaller GUI index first.
  struct GUIFunctor {
    bool operator()(const cTableInfoBase* a, const cTableInfoBase* b) const {
      return a->GetGUIIndex() < b->GetGUIIndex();
    }
  };

 private:
  void stateFromPreview();
  void iconsFromPreview(bool unlockedFallsBackToIcon);
  void iconsFromInstalled();
};

// The table list: every table the program knows of, installed or not, in
// menu order. One global, gTableInfoHolder. Main thread only.
class cTableInfoHolder {
 public:
  Jy::DynamicArray<Jy::SharedPointer<cTableInfoBase>> tables;
  // Grows with every change; screens compare it with the value they saw.
  std::int32_t tablesChangedCount = 0;
  // Records created; the length of `tables`.
  std::int32_t tableCount = 0;
  // The published scan merged last.
  std::int32_t lastStamp = 0;
  // Triggered by every change of the list.
  PlatformLib::Event<void()> tablesChanged;

  // Builds the list from the published scan and follows the catalogue's
  // changes from then on.
  void Init();
  // Once per frame: merges a newer scan.
  void Update();
  // The catalogue changed: merges the game configuration's entries, then the
  // package's, again.
  void OnVODStampEvent();
  // Sorts into menu order and tells the listeners.
  void OnTablesChanged();
  // The profile was loaded: every base table takes its selected skin from
  // the profile's nodes.
  void OnProfileLoaded(const UserProfileTablesSection& nodes);
  void AddDataSource(const TableInfo& installed);
  void AddDataSource(cPreviewTableInfo& entry);

  std::int32_t GetTableCount() const { return tables.count; }
  // The record at a list index; an index outside the list is a fatal stop.
  Jy::SharedPointer<cTableInfoBase> GetTableInfo(std::int32_t index) const;
  // The record of a context id, or null.
  Jy::SharedPointer<cTableInfoBase> FindTableInfoPtrByContextID(std::int32_t contextId) const;
  // The list index of a context id, or -1.
  std::int32_t FindTableInfoByContextID(std::int32_t contextId) const;
  // The record of a context id, created empty when missing.
  cTableInfoBase& GetCreateTableInfo(std::int32_t contextId);

  // Records above state 3; base tables only when asked.
  std::int32_t GetStartableTableNum(bool includeBaseTables) const;
  bool IsUpdateAvailableInThisGroup(std::int8_t category) const;
  bool IsNewTableInThisGroup(std::int8_t category) const;
  std::int32_t GetFirstTableContextIDFromThisGroup(std::int8_t category) const;
  // The table and, for a table of a download group, every other table of
  // the group that is not installed, in list order.
  void SetupSameGroupTableContextIDsForTable(std::int32_t contextId,
                                             Jy::DynamicArray<std::int32_t>& ids) const;
  // Has the next Update merge the installed records again.
  void ValidateTables();
  // On a limited device: releases every icon but the active table's, or
  // loads them back (each call toggles).
  void HandleTableIconsForLimitedDevice();

  // Empties the list (for tests and shut-down).
  void Destroy();

 private:
  void mergeInstalled();

  PlatformLib::EventHandler<void()> mCatalogueChanged;
  bool mIconsReleased = false;
};

extern cTableInfoHolder gTableInfoHolder;
// The table the player has chosen (context id), -1 for none.
extern std::int32_t gActiveTableID;
// The table group the menus browse (-1 none), and whether the selection is
// a table group rather than a table.
extern std::int32_t gActiveGroupID;
extern bool gGroupSelected;

#pragma once

#include <cstdint>

#include "content/ProfileTables.h"
#include "content/TableInfo.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"

// One table of the table list: the installed record merged with what the
// catalogue tells about it. Shared: whoever looks one up holds it for the
// duration of its call. Main thread only.
class cTableInfoBase : public Jy::VSharedObject {
 public:
  // state: -1 no source yet; 0 not shown; 1 announced later; 2 coming soon;
  // 3 downloadable; 6 installed. Startable is above 3.
  static constexpr std::int8_t kStateInstalled = 6;

  std::int32_t contextId;
  std::int32_t guiIndex = -1;
  std::int32_t leaderboardIdAllTime = -1;
  std::int32_t leaderboardIdExtra = -1;
  // The installed record; valid while hasTableInfo.
  TableInfo tableInfo;
  std::int8_t groupId = -1;
  std::int8_t state = -1;
  std::int8_t guiCategory = -1;
  // Context id of the selected skin (base tables).
  std::int8_t activeSkin = -1;
  bool skinChosen = false;
  bool hasTableInfo = false;
  // For a skin: its base table's record (the holder keeps both alive).
  cTableInfoBase* parent = nullptr;
  // For a base table: its skins, in menu order.
  Jy::DynamicArray<cTableInfoBase*> skins;
  // Filled from the catalogue: the menu skin number (-1 the default look),
  // the trailer address and the key of the coming-soon message.
  std::int32_t guiSkin = -1;
  Jy::String trailer;
  Jy::String comingSoonMessageKey;
  // The catalogue entry is a group's ("IsGroup").
  bool groupEntry = false;

  explicit cTableInfoBase(std::int32_t id) : contextId(id) {}

  bool IsStartable() const { return state > 3; }
  bool IsVisible() const { return state >= 1; }
  bool IsBaseTable() const { return hasTableInfo && tableInfo.baseTable; }
  // The installed guiIndex for an installed record; tables that are not
  // installed follow the installed ones.
  std::int32_t GetGUIIndex() const { return hasTableInfo ? guiIndex : guiIndex + 2048; }
  // The selected skin's record, or null.
  Jy::SharedPointer<cTableInfoBase> GetActiveSkin() const;
  // Selects a skin by context id; false (nothing changes) when none has it.
  bool SetActiveSkin(std::int32_t skinContextId);
  std::int32_t GetGUISkinNumber() const { return guiSkin; }
  const Jy::String& GetTrailer() const { return trailer; }
  bool HasTrailer() const { return trailer.length > 0; }
  // The catalogue's key, else "COMING_SOON_MESSAGE".
  Jy::PureString GetComingSoonMsgKey() const;
  const Jy::String& GetName() const { return tableInfo.name; }
  const Jy::String& GetDataPath() const { return tableInfo.dataPath; }

  // Merges an installed record.
  void AddDataSource(const TableInfo& installed);
  // The installed record is gone from the published list: the record falls
  // back to what the catalogue tells (not shown without it).
  void CheckTableInfoSource();
  // A base table takes the highest state of its skins and selects its first
  // skin when none is selected; the skins are kept in menu order.
  void CheckSkins();
  // A base table whose skin was not chosen in this run takes the first skin
  // the profile's nodes mark as selected.
  void CheckDefaulSelectedSkin(const UserProfileTablesSection& nodes);
  // A catalogue entry that stands for a group of tables rather than one.
  bool IsGroup() const { return groupEntry; }
};

// The table list: every table the program knows of, installed or not, in
// menu order. One global, gTableInfoHolder. Main thread only.
class cTableInfoHolder {
 public:
  Jy::DynamicArray<Jy::SharedPointer<cTableInfoBase>> tables;
  // Grows with every change; screens compare it with the value they saw.
  std::int32_t tablesChangedCount = 0;
  // The published scan merged last.
  std::int32_t lastStamp = 0;
  // Triggered by every change of the list.
  PlatformLib::Event<void()> tablesChanged;

  // Builds the list from the published scan and follows the catalogue's
  // changes from then on.
  void Init();
  // Once per frame: merges a newer scan.
  void Update();
  // The catalogue changed: merges it again.
  void OnVODStampEvent();
  // Sorts into menu order and tells the listeners.
  void OnTablesChanged();
  // The profile was loaded: every base table takes its selected skin from
  // the profile's nodes.
  void OnProfileLoaded(const UserProfileTablesSection& nodes);

  std::int32_t GetTableCount() const { return tables.count; }
  // The record at a list index; an index outside the list is a fatal stop.
  Jy::SharedPointer<cTableInfoBase> GetTableInfo(std::int32_t index) const;
  // The record of a context id, or null.
  Jy::SharedPointer<cTableInfoBase> FindTableInfoPtrByContextID(std::int32_t contextId) const;
  // The list index of a context id, or -1.
  std::int32_t FindTableInfoByContextID(std::int32_t contextId) const;
  // The record of a context id, created empty when missing.
  cTableInfoBase& GetCreateTableInfo(std::int32_t contextId);

  // Empties the list (for tests and shut-down).
  void Destroy();

 private:
  void addDataSource(const TableInfo& installed);
  void mergeInstalled();

  PlatformLib::EventHandler<void()> mCatalogueChanged;
};

extern cTableInfoHolder gTableInfoHolder;
// The table the player has chosen (context id), -1 for none.
extern std::int32_t gActiveTableID;

/*
 * Merges two sources of table data into one shared record per context id, kept in
 * gTableInfoHolder. The sources are the installed records (the global `tableInfo` array, whose
 * scan is marked by `tableInfoStamp`) and the catalogue entries (from the game configuration and
 * the VOD handler). Init merges the installed records, links skins to their base tables, then
 * merges the catalogue. After that, Update re-merges a newer installed scan, and OnVODStampEvent
 * drops every catalogue entry and merges them again. Each pass ends with CheckSkins on every
 * record and with OnTablesChanged, which sorts into menu order and notifies listeners. Record
 * getters prefer the installed record when `hasTableInfo` is set, then the catalogue entry, then a
 * fixed default.
 */
#include "content/TableInfoHolder.h"

#include <algorithm>

#include "content/GameConfig.h"
#include "content/PreviewTableInfo.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapRepository.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"

cTableInfoHolder gTableInfoHolder;
std::int32_t gActiveTableID = -1;
std::int32_t gActiveGroupID = -1;
bool gGroupSelected = false;

namespace {

// Colour returned by the skin colour getters when a record has neither an installed record nor a
// catalogue entry.
const float kWhite[3] = {1.0f, 1.0f, 1.0f};

// Reads one string member of the catalogue entry through a pointer-to-member, so every catalogue
// getter shares this single null check; a record without an entry yields an empty string.
Jy::PureString previewText(const cPreviewTableInfo* preview, Jy::String cPreviewTableInfo::*field) {
  return preview != nullptr ? Jy::PureString(preview->*field) : Jy::PureString("", 0);
}

// An empty key gives an empty string without a lookup, so a record without a catalogue entry gets
// an empty name or description.
Jy::String localised(const Jy::PureString& key) {
  if (key.length == 0) return Jy::String(Jy::PureString("", 0));
  return localisedUtf8(key);
}

}  // namespace

// ---------------------------------------------------------------- the record's questions

bool cTableInfoBase::IsBaseTable() const {
  // Once installed, the installed record's flag decides, even when the catalogue entry says
  // otherwise.
  if (hasTableInfo) return tableInfo.baseTable;
  return preview != nullptr && preview->baseTable;
}

bool cTableInfoBase::IsGroup() const { return preview != nullptr && preview->isGroup; }

// Counts every record in the global list with the same group id, this one included, so the result
// needs at least one other member; this is a full scan on each call.
bool cTableInfoBase::IsRealGroup() const {
  if (groupId == -1) return false;
  std::int32_t members = 0;
  for (const Jy::SharedPointer<cTableInfoBase>& record : gTableInfoHolder.tables) {
    if (record->groupId == groupId) ++members;
  }
  return members >= 2;
}

bool cTableInfoBase::IsHidden() const { return preview != nullptr && preview->hidden; }
bool cTableInfoBase::IsTrailerDisabled() const { return preview != nullptr && preview->trailerDisabled; }

// Needs both sources; for example, installed version 3 with a catalogue updateToVersion of 4 gives
// true.
bool cTableInfoBase::IsUpdateAvailable() const {
  return preview != nullptr && hasTableInfo && tableInfo.version < preview->updateToVersion;
}

// Recurses into skins: a base table counts as new while any of its new skins is still below the
// installed state.
bool cTableInfoBase::IsNewTable() const {
  for (const cTableInfoBase* skin : skins) {
    if (skin->IsNewTable() && skin->state < kStateInstalled) return true;
  }
  return preview != nullptr && preview->IsNew();
}

// Groups and startable records keep their index; every other record is pushed behind them. For
// example, index 5 on a downloadable table becomes 5 + 2048 = 2053, which sorts after all
// installed tables whose index is below 2048.
std::int32_t cTableInfoBase::GetGUIIndex() const {
  if (IsGroup() || state > 3) return guiIndex;
  return guiIndex + kNotInstalledIndexOffset;
}

// An installed record carries the final text; the catalogue only gives a key that must be
// localised.
Jy::String cTableInfoBase::GetName() const {
  if (hasTableInfo) return tableInfo.name;
  return localised(previewText(preview, &cPreviewTableInfo::nameKey));
}

Jy::String cTableInfoBase::GetDescription() const {
  if (hasTableInfo) return tableInfo.description;
  return localised(previewText(preview, &cPreviewTableInfo::descriptionKey));
}

Jy::PureString cTableInfoBase::GetShortName() const {
  if (hasTableInfo) return tableInfo.shortName;
  return previewText(preview, &cPreviewTableInfo::shortName);
}

Jy::PureString cTableInfoBase::GetSkinPath() const {
  if (hasTableInfo) return tableInfo.skinPath;
  return previewText(preview, &cPreviewTableInfo::skinPath);
}

const float* cTableInfoBase::GetSkinColor1() const {
  if (hasTableInfo) return tableInfo.skinColor1;
  return preview != nullptr ? preview->skinColor1 : kWhite;
}

const float* cTableInfoBase::GetSkinColor2() const {
  if (hasTableInfo) return tableInfo.skinColor2;
  return preview != nullptr ? preview->skinColor2 : kWhite;
}

// Chooses by state rather than by hasTableInfo. Without any source it returns the largest 32-bit
// value.
std::int32_t cTableInfoBase::GetRequiredAppVersion() const {
  if (state > 3) return tableInfo.appVersion;
  return preview != nullptr ? preview->requiredAppVersion : 2147483647;
}

// Counts the leading slots up to the first -1. For example, {10, 11, -1, ...} gives 2, and a table
// with all slots filled stops at kAchievementSlots.
std::int32_t cTableInfoBase::GetAchivementNum() const {
  if (!hasTableInfo) return 0;
  std::int32_t count = 0;
  while (count < TableInfo::kAchievementSlots && tableInfo.systemAchievements[count] != -1) ++count;
  return count;
}

std::int32_t cTableInfoBase::GetAchivementId(std::int32_t slot) const {
  if (!hasTableInfo || slot < 0 || slot >= TableInfo::kAchievementSlots) return -1;
  return tableInfo.systemAchievements[slot];
}

Jy::PureString cTableInfoBase::GetPackageName() const {
  return previewText(preview, &cPreviewTableInfo::packageName);
}
Jy::PureString cTableInfoBase::GetPackageKey() const {
  return previewText(preview, &cPreviewTableInfo::packageKey);
}
Jy::PureString cTableInfoBase::GetPackageDescription() const {
  return previewText(preview, &cPreviewTableInfo::packageDesc);
}
Jy::PureString cTableInfoBase::GetPackageDescriptionNoToken() const {
  return previewText(preview, &cPreviewTableInfo::packageDescNoToken);
}
Jy::PureString cTableInfoBase::GetPackBackgroundTexture() const {
  return previewText(preview, &cPreviewTableInfo::packBackgroundTexture);
}
Jy::PureString cTableInfoBase::GetPackTrailerTexture() const {
  return previewText(preview, &cPreviewTableInfo::packTrailerTexture);
}
Jy::PureString cTableInfoBase::GetFeatures() const {
  return previewText(preview, &cPreviewTableInfo::featuresKey);
}
Jy::PureString cTableInfoBase::GetTrailer() const {
  return previewText(preview, &cPreviewTableInfo::trailerURL);
}

// The generic key is used both when there is no catalogue entry and when the entry's key is empty.
Jy::PureString cTableInfoBase::GetComingSoonMsgKey() const {
  const Jy::PureString key = previewText(preview, &cPreviewTableInfo::comingSoonPopupKey);
  return key.length > 0 ? key : Jy::PureString("COMING_SOON_MESSAGE");
}

// An explicit catalogue file name wins. Without the extension, it is cut at the first dot, so
// "pack.v2.jyp" gives "pack". Otherwise the package name is used, with ".jyp" appended when asked
// for. There is an empty result without a catalogue entry.
Jy::String cTableInfoBase::GetFileName(bool withExtension) const {
  Jy::String name;
  name.set("", 0);
  if (preview == nullptr) return name;
  if (preview->fileName.length > 0) {
    if (withExtension) return preview->fileName;
    std::int32_t dot = 0;
    while (dot < preview->fileName.length && preview->fileName.data[dot] != '.') ++dot;
    return Jy::String(Jy::PureString(preview->fileName.data, dot));
  }
  if (withExtension) {
    name.format("%n.jyp", preview->packageName);
    return name;
  }
  return preview->packageName;
}

// A base table reports its active skin's id. The check against this record stops a skin that
// points at itself from recursing. Otherwise the installed id is used unless it is -1, then the
// catalogue's id.
std::int32_t cTableInfoBase::GetPLTID() const {
  if (IsBaseTable()) {
    const Jy::SharedPointer<cTableInfoBase> skin = GetActiveSkin();
    if (skin.get() != nullptr && skin.get() != this) return skin->GetPLTID();
  }
  if (hasTableInfo && tableInfo.pltId != -1) return tableInfo.pltId;
  return preview != nullptr ? preview->pltId : -1;
}

Jy::Texture* cTableInfoBase::GetIconTexture(bool) const { return icon.texture(); }

// Falls back to the normal icon when no unlocked icon is held.
Jy::Texture* cTableInfoBase::GetIconTextureUnlocked(bool) const {
  return iconUnlocked.texture() != nullptr ? iconUnlocked.texture() : icon.texture();
}

// Matches activeSkin against the skins' context ids; the result is null while activeSkin is -1 or
// names no listed skin.
Jy::SharedPointer<cTableInfoBase> cTableInfoBase::GetActiveSkin() const {
  for (cTableInfoBase* skin : skins) {
    if (skin->contextId == activeSkin) return Jy::SharedPointer<cTableInfoBase>(skin);
  }
  return Jy::SharedPointer<cTableInfoBase>();
}

// The previous skin's profile node loses the selected flag before the new one gains it, so at most
// the one skin set here is marked. The profile is then written. skinChosen keeps
// CheckDefaulSelectedSkin from overriding this choice later.
bool cTableInfoBase::SetActiveSkin(std::int32_t skinContextId) {
  bool found = false;
  for (const cTableInfoBase* skin : skins) found = found || skin->contextId == skinContextId;
  if (!found) return false;
  activeSkin = static_cast<std::int8_t>(skinContextId);
  skinChosen = true;
  if (previousSkin != -1) {
    if (sTableNodeBase* node = userProfile.tableNodeAlt(previousSkin))
      node->flags &= ~sTableNodeBase::kSelectedSkinFlag;
  }
  previousSkin = static_cast<std::int8_t>(skinContextId);
  if (sTableNodeBase* node = userProfile.tableNodeAlt(skinContextId))
    node->flags |= sTableNodeBase::kSelectedSkinFlag;
  userProfile.write();
  return true;
}

// Walks from a base table down to a startable record. At each level it prefers the active skin if
// that skin reaches minimumState, else the last listed skin that does, because the second loop
// keeps overwriting `chosen`.
const TableInfo* cTableInfoBase::GetTableInfo(std::int32_t minimumState) const {
  const cTableInfoBase* record = this;
  // Each step descends one level of skins; a circle of skins ends the walk.
  for (std::int32_t depth = 0; depth < 8; ++depth) {
    if (record->state < minimumState) return nullptr;
    if (!record->IsBaseTable()) return record->hasTableInfo ? &record->tableInfo : nullptr;
    const cTableInfoBase* chosen = nullptr;
    for (const cTableInfoBase* skin : record->skins) {
      if (skin->contextId == record->activeSkin && skin->state >= minimumState) chosen = skin;
    }
    if (chosen == nullptr) {
      for (const cTableInfoBase* skin : record->skins) {
        if (skin->state >= minimumState) chosen = skin;
      }
    }
    // A skin list containing the record itself would loop forever without this stop.
    if (chosen == nullptr || chosen == record) return nullptr;
    record = chosen;
  }
  return nullptr;
}

// ---------------------------------------------------------------- merging

void cTableInfoBase::iconsFromInstalled() {
  // Old references are dropped before both handles are pointed at the installed record's textures.
  icon.Destroy();
  iconUnlocked.Destroy();
  icon.CreateRef(tableInfo.iconUnlocked.get());
  iconUnlocked.CreateRef(tableInfo.iconUnlocked.get());
}

// Requires a catalogue entry. Not announced gives 1, announced but coming soon gives 2, and
// otherwise the state is 3 (downloadable).
void cTableInfoBase::stateFromPreview() {
  if (!preview->announced) {
    state = 1;
  } else if (preview->comingSoon) {
    state = 2;
  } else {
    state = 3;
  }
}

// A catalogue entry without an icon hides the record (state 0). The fallback flag lets the
// unlocked icon reuse the normal one, which is used when reverting from an installed record.
void cTableInfoBase::iconsFromPreview(bool unlockedFallsBackToIcon) {
  icon.Destroy();
  iconUnlocked.Destroy();
  // Without its icon a catalogue table is not shown.
  if (preview->icon.texture() == nullptr) {
    state = 0;
  } else {
    icon.CreateRef(preview->icon.texture());
  }
  if (preview->iconUnlocked.texture() != nullptr) {
    iconUnlocked.CreateRef(preview->iconUnlocked.texture());
  } else if (unlockedFallsBackToIcon && preview->icon.texture() != nullptr) {
    iconUnlocked.CreateRef(preview->icon.texture());
  }
}

// Group id and menu index come from the installed record only when there is no catalogue entry,
// and the category only when the catalogue left it at -1. The catalogue's values win otherwise.
// The multiplayer leaderboard is cleared because the installed record has none here.
void cTableInfoBase::AddDataSource(const TableInfo& installed) {
  icon.Destroy();
  iconUnlocked.Destroy();
  tableInfo = installed;
  hasTableInfo = true;
  contextId = installed.contextId;
  leaderboardIdAllTime = installed.leaderboardIdAllTime;
  leaderboardIdExtra = installed.leaderboardId3Min;
  if (preview == nullptr) {
    guiCategory = static_cast<std::int8_t>(installed.guiCategory);
    groupId = static_cast<std::int8_t>(installed.groupId);
  } else if (guiCategory == -1) {
    guiCategory = static_cast<std::int8_t>(installed.guiCategory);
  }
  state = kStateInstalled;
  leaderboardIdMulti = -1;
  iconsFromInstalled();
  if (preview == nullptr) guiIndex = installed.guiIndex != -1 ? installed.guiIndex : installed.contextId;
}

// Any earlier entry is dropped first, so merging the same id twice replaces it. Index, group and
// category always follow the catalogue. For an installed record (state above 3) nothing else
// changes, so its state, ids and icons stay the installed ones.
void cTableInfoBase::AddDataSource(cPreviewTableInfo& entry) {
  InvalidatePreviewSource();
  preview = &entry;
  guiIndex = entry.guiIndex;
  groupId = static_cast<std::int8_t>(entry.groupId);
  guiCategory = static_cast<std::int8_t>(entry.guiCategory);
  if (state > 3) return;
  stateFromPreview();
  contextId = entry.contextId;
  leaderboardIdAllTime = entry.allTimeLBID;
  leaderboardIdMulti = entry.multiLBID;
  leaderboardIdExtra = entry.extraLBID;
  iconsFromPreview(false);
}

// A record that only the catalogue backed (state 3 or below) becomes hidden until another entry
// for its id is merged.
void cTableInfoBase::InvalidatePreviewSource() {
  if (preview == nullptr) return;
  preview = nullptr;
  if (state <= 3) {
    state = 0;
    icon.Destroy();
  } else {
    // The menu position the installed record gives, as its merge takes it.
    guiIndex = tableInfo.guiIndex != -1 ? tableInfo.guiIndex : tableInfo.contextId;
  }
}

// Below state 4 there was no installed state to undo, so only the flag is cleared. Otherwise the
// record falls back to its catalogue entry, or to state 0 without one.
void cTableInfoBase::InvalidateTableInfoSource() {
  hasTableInfo = false;
  if (state < 4) return;
  icon.Destroy();
  iconUnlocked.Destroy();
  if (preview == nullptr) {
    state = 0;
    return;
  }
  stateFromPreview();
  groupId = static_cast<std::int8_t>(preview->groupId);
  guiCategory = static_cast<std::int8_t>(preview->guiCategory);
  iconsFromPreview(true);
  guiIndex = preview->guiIndex;
}

// Used after a new scan: an installed record whose context id is no longer found in the published
// array loses its installed data.
void cTableInfoBase::CheckTableInfoSource() {
  if (state < 4 || findTableInfoByContextId(contextId) != -1) return;
  InvalidateTableInfoSource();
}

// Raises the state to the highest state among the skins, and writes this base table's id into each
// skin's profile node. The profile weight only ever grows to the installed-skin count. The icon is
// refreshed when the state changed. The stable sort keeps skins of equal index in the order they
// were added.
void cTableInfoBase::CheckSkins() {
  const std::int8_t before = state;
  std::int32_t installedSkins = 0;
  for (cTableInfoBase* skin : skins) {
    if (skin->state > state) state = skin->state;
    if (skin->state == kStateInstalled) ++installedSkins;
    if (sTableNodeBase* node = userProfile.tableNodeAlt(skin->contextId))
      node->baseIndex = static_cast<std::int8_t>(contextId);
  }
  if (!IsBaseTable()) return;
  // The first skin in current list order, before this call sorts the list.
  if (skins.count > 0 && activeSkin < 0) activeSkin = static_cast<std::int8_t>(skins[0]->contextId);
  // Only ids inside the profile's node range have a node to update.
  if (contextId >= 0 && contextId < UserProfileTablesSection::kNodeCount) {
    sTableNodeBase* node = userProfile.tableNodeAlt(contextId);
    if (node != nullptr && node->weight < installedSkins)
      node->weight = static_cast<std::uint8_t>(installedSkins);
  }
  if (state != before && hasTableInfo) {
    icon.Destroy();
    icon.CreateRef(tableInfo.icon.get());
  }
  std::stable_sort(skins.items, skins.items + skins.count, GUIFunctor());
  CheckDefaulSelectedSkin(userProfile.tablesSection());
}

// Takes the first skin in list order whose profile node carries the selected flag. Ids outside the
// node range are skipped. Once set, skinChosen makes every later call return early.
void cTableInfoBase::CheckDefaulSelectedSkin(const UserProfileTablesSection& nodes) {
  if (!IsBaseTable() || skinChosen || skins.count == 0) return;
  for (const cTableInfoBase* skin : skins) {
    const std::int32_t id = skin->contextId;
    if (id < 0 || id >= UserProfileTablesSection::kNodeCount) continue;
    if ((nodes.NodeAt(id).flags & sTableNodeBase::kSelectedSkinFlag) == 0) continue;
    activeSkin = static_cast<std::int8_t>(id);
    previousSkin = static_cast<std::int8_t>(id);
    skinChosen = true;
    return;
  }
}

// Rebinds only `icon`, looking up the global installed array by context id; without an installed
// entry it uses the catalogue icon, or leaves no icon.
void cTableInfoBase::LoadTableIcons() {
  icon.Destroy();
  const std::int32_t index = findTableInfoByContextId(contextId);
  if (index >= 0) {
    icon.CreateRef(::tableInfo[index].iconUnlocked.get());
  } else if (preview != nullptr && preview->icon.texture() != nullptr) {
    icon.CreateRef(preview->icon.texture());
  }
}

// Each part is appended as ", part", for example: `12 "Name" state 6 index 3, installed, in the
// catalogue`.
Jy::String cTableInfoBase::Describe() const {
  Jy::String line;
  line.format("%n \"%n\" state %n index %n", contextId, GetName(), static_cast<std::int32_t>(state),
              GetGUIIndex());
  const auto add = [&line](const Jy::PureString& part) {
    Jy::String longer;
    longer.format("%n, %n", line, part);
    line = longer;
  };
  if (hasTableInfo) add("installed");
  if (preview != nullptr) add("in the catalogue");
  if (IsGroup()) add("group");
  if (IsBaseTable()) {
    Jy::String text("skins");
    for (const cTableInfoBase* skin : skins) {
      Jy::String longer;
      longer.format("%n %n", text, skin->contextId);
      text = longer;
    }
    Jy::String active;
    active.format("%n (active %n)", text, static_cast<std::int32_t>(activeSkin));
    add(active);
  }
  if (parent != nullptr) {
    Jy::String text;
    text.format("skin of %n", parent->contextId);
    add(text);
  }
  if (IsUpdateAvailable()) add("update available");
  if (IsNewTable()) add("new");
  if (IsHidden()) add("hidden");
  return line;
}

// ---------------------------------------------------------------- the holder

void cTableInfoHolder::Init() {
  // The handler is registered first, so catalogue changes from now on are heard. Installed records
  // are merged and their skins checked before OnVODStampEvent merges the catalogue and sends the
  // first change notification.
  tablesChangedCount = 0;
  tableCount = 0;
  mCatalogueChanged.Register(
      gVODHandler.changed,
      Jy::Delegate<void()>::create<cTableInfoHolder, &cTableInfoHolder::OnVODStampEvent>(*this));
  for (const TableInfo& installed : tableInfo) AddDataSource(installed);
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) record->CheckSkins();
  userProfile.SetDefaultLocalHighscores();
  OnVODStampEvent();
}

void cTableInfoHolder::Update() {
  // Runs only when the published stamp has moved since the last merge; ValidateTables bumps it to
  // force one.
  if (tableInfoStamp == lastStamp) return;
  lastStamp = tableInfoStamp;
  mergeInstalled();
  OnTablesChanged();
}

// Order matters: new records are merged first, then records no longer published lose their
// installed data, and only then are the skin states recomputed from the result.
void cTableInfoHolder::mergeInstalled() {
  for (const TableInfo& installed : tableInfo) AddDataSource(installed);
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) record->CheckTableInfoSource();
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) record->CheckSkins();
  userProfile.SetDefaultLocalHighscores();
}

void cTableInfoHolder::OnVODStampEvent() {
  // Every entry pointer is dropped first, so entries no longer published leave their records. VOD
  // entries merge after the game configuration's, so for the same id the VOD entry replaces the
  // other.
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) record->InvalidatePreviewSource();
  for (cPreviewTableInfo* entry : gGameConfig.previewTables) AddDataSource(*entry);
  for (cPreviewTableInfo* entry : gVODHandler.GetPreviewTables()) AddDataSource(*entry);
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) record->CheckSkins();
  OnTablesChanged();
}

void cTableInfoHolder::OnProfileLoaded(const UserProfileTablesSection& nodes) {
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) record->CheckDefaulSelectedSkin(nodes);
}

// The count is incremented before the events fire, so listeners already see the new value.
void cTableInfoHolder::OnTablesChanged() {
  // Stable: records of equal index keep the order they were merged in.
  std::stable_sort(
      tables.items, tables.items + tables.count,
      [](const Jy::SharedPointer<cTableInfoBase>& a, const Jy::SharedPointer<cTableInfoBase>& b) {
        return cTableInfoBase::GUIFunctor()(a.get(), b.get());
      });
  ++tablesChangedCount;
  tablesChanged.Trigger();
  cTablesChangedEvent().Trigger();
}

// A new record is linked to its base table at creation only, so merging the same id again never
// adds it twice. A base that is not yet known is created empty (state -1) and filled in when its
// own source merges.
void cTableInfoHolder::AddDataSource(const TableInfo& installed) {
  const std::int32_t index = FindTableInfoByContextID(installed.contextId);
  if (index >= 0) {
    tables[index]->AddDataSource(installed);
    return;
  }
  Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(installed.contextId));
  tables.add(record);
  ++tableCount;
  record->AddDataSource(installed);
  if (installed.skinOfTable != -1 && installed.skinOfTable != installed.contextId) {
    cTableInfoBase& base = GetCreateTableInfo(installed.skinOfTable);
    base.skins.add(record.get());
    record->parent = &base;
  }
}

void cTableInfoHolder::AddDataSource(cPreviewTableInfo& entry) {
  const std::int32_t index = FindTableInfoByContextID(entry.contextId);
  if (index >= 0) {
    tables[index]->AddDataSource(entry);
    return;
  }
  Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(entry.contextId));
  tables.add(record);
  ++tableCount;
  record->AddDataSource(entry);
  if (entry.skinOfTable != -1 && entry.skinOfTable != entry.contextId) {
    cTableInfoBase& base = GetCreateTableInfo(entry.skinOfTable);
    base.skins.add(record.get());
    record->parent = &base;
  }
}

// A placeholder has state -1 and no sources. The reference stays valid while the list holds its
// shared pointer.
cTableInfoBase& cTableInfoHolder::GetCreateTableInfo(std::int32_t contextId) {
  const std::int32_t index = FindTableInfoByContextID(contextId);
  if (index >= 0) return *tables[index];
  Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(contextId));
  tables.add(record);
  ++tableCount;
  return *record;
}

Jy::SharedPointer<cTableInfoBase> cTableInfoHolder::GetTableInfo(std::int32_t index) const {
  if (index < 0 || index >= tables.count) JY_FATAL("cTableInfoHolder::GetTableInfo: index outside the list");
  return tables.items[index];
}

Jy::SharedPointer<cTableInfoBase> cTableInfoHolder::FindTableInfoPtrByContextID(
    std::int32_t contextId) const {
  const std::int32_t index = FindTableInfoByContextID(contextId);
  return index < 0 ? Jy::SharedPointer<cTableInfoBase>() : tables.items[index];
}

// A linear search that returns the first match.
std::int32_t cTableInfoHolder::FindTableInfoByContextID(std::int32_t contextId) const {
  for (std::int32_t i = 0; i < tables.count; ++i) {
    if (tables.items[i]->contextId == contextId) return i;
  }
  return -1;
}

std::int32_t cTableInfoHolder::GetStartableTableNum(bool includeBaseTables) const {
  std::int32_t count = 0;
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) {
    if (record->IsStartable() && (includeBaseTables || !record->IsBaseTable())) ++count;
  }
  return count;
}

// Applies the same version test as IsUpdateAvailable to every non-group record of the category.
bool cTableInfoHolder::IsUpdateAvailableInThisGroup(std::int8_t category) const {
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) {
    if (record->preview == nullptr || record->IsGroup() || record->guiCategory != category) continue;
    if (record->hasTableInfo && record->tableInfo.version < record->preview->updateToVersion) return true;
  }
  return false;
}

// Counts only tables that are new and cannot be started yet.
bool cTableInfoHolder::IsNewTableInThisGroup(std::int8_t category) const {
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) {
    if (record->IsGroup() || record->guiCategory != category) continue;
    if (record->IsNewTable() && !record->IsStartable()) return true;
  }
  return false;
}

// With category -1, returns the first non-group record in list order. Otherwise it picks the
// smallest GUI index in the category, skipping indices of 99999999 and above, and falls back to
// the first non-group record. It returns -1 when the list has none.
std::int32_t cTableInfoHolder::GetFirstTableContextIDFromThisGroup(std::int8_t category) const {
  const cTableInfoBase* first = nullptr;
  const cTableInfoBase* best = nullptr;
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) {
    if (record->IsGroup()) continue;
    if (first == nullptr) first = record.get();
    if (category == -1) break;
    if (record->guiCategory != category || record->GetGUIIndex() >= 99999999) continue;
    if (best == nullptr || record->GetGUIIndex() < best->GetGUIIndex()) best = record.get();
  }
  if (best != nullptr) return best->contextId;
  return first != nullptr ? first->contextId : -1;
}

// Appends to `ids` without clearing it. The table itself always goes first, even when it is
// unknown. Other members of its group are added only while not startable (state 3 or below).
void cTableInfoHolder::SetupSameGroupTableContextIDsForTable(std::int32_t contextId,
                                                             Jy::DynamicArray<std::int32_t>& ids) const {
  ids.add(contextId);
  const Jy::SharedPointer<cTableInfoBase> record = FindTableInfoPtrByContextID(contextId);
  if (record.get() == nullptr || record->groupId == -1) return;
  for (const Jy::SharedPointer<cTableInfoBase>& other : tables) {
    if (other.get() == record.get() || other->groupId != record->groupId || other->state > 3) continue;
    ids.add(other->contextId);
  }
}

// Makes the stamp differ from lastStamp, so the next Update merges again.
void cTableInfoHolder::ValidateTables() { ++tableInfoStamp; }

// Toggles on every call. The release pass frees every icon except the active table's, then lets
// the bitmap repository clean up. The load pass reloads "<metaPath>icon.jyt" for unloaded records,
// substitutes the missing texture on failure, and then rebinds each record's icon.
void cTableInfoHolder::HandleTableIconsForLimitedDevice() {
  if (!gApplet.IsLimitedDevice()) return;
  if (!mIconsReleased) {
    mIconsReleased = true;
    for (const Jy::SharedPointer<cTableInfoBase>& record : tables) {
      if (record->contextId == gActiveTableID) continue;
      record->icon.Destroy();
      record->iconUnlocked.Destroy();
    }
    for (TableInfo& installed : tableInfo) {
      if (installed.contextId == gActiveTableID) continue;
      releaseIcons(installed);
    }
    Jy::bitmapRepository.cleanup();
    return;
  }
  mIconsReleased = false;
  for (TableInfo& installed : tableInfo) {
    if (installed.iconsLoaded) continue;
    Jy::String name;
    name.format("%nicon.jyt", installed.metaPath);
    installed.icon = loadTexture(name, *Jy::fileSystem);
    if (installed.icon.get() == nullptr) {
      Jy::bitmapRepository.noteMissing(name);
      installed.icon = Jy::bitmapRepository.missingTexture;
    }
    installed.iconUnlocked = installed.icon;
    installed.iconsLoaded = true;
  }
  for (const Jy::SharedPointer<cTableInfoBase>& record : tables) record->LoadTableIcons();
}

// Unregisters before emptying, so a catalogue event cannot reach an emptied list.
void cTableInfoHolder::Destroy() {
  mCatalogueChanged.Unregister();
  tables.destroy();
  tablesChangedCount = 0;
  tableCount = 0;
  lastStamp = 0;
  mIconsReleased = false;
}

#include "content/TableInfoHolder.h"

#include <algorithm>

#include "content/VODHandler.h"
#include "jy/base/Fatal.h"

cTableInfoHolder gTableInfoHolder;
std::int32_t gActiveTableID = -1;

Jy::SharedPointer<cTableInfoBase> cTableInfoBase::GetActiveSkin() const {
  for (std::int32_t i = 0; i < skins.count; ++i) {
    if (skins.items[i]->contextId == activeSkin) return Jy::SharedPointer<cTableInfoBase>(skins.items[i]);
  }
  return Jy::SharedPointer<cTableInfoBase>();
}

bool cTableInfoBase::SetActiveSkin(std::int32_t skinContextId) {
  for (std::int32_t i = 0; i < skins.count; ++i) {
    if (skins.items[i]->contextId != skinContextId) continue;
    activeSkin = static_cast<std::int8_t>(skinContextId);
    skinChosen = true;
    return true;
  }
  return false;
}

Jy::PureString cTableInfoBase::GetComingSoonMsgKey() const {
  if (comingSoonMessageKey.length > 0) return comingSoonMessageKey;
  return Jy::PureString("COMING_SOON_MESSAGE");
}

void cTableInfoBase::AddDataSource(const TableInfo& installed) {
  tableInfo = installed;
  hasTableInfo = true;
  contextId = installed.contextId;
  leaderboardIdAllTime = installed.leaderboardIdAllTime;
  leaderboardIdExtra = installed.leaderboardId3Min;
  guiCategory = static_cast<std::int8_t>(installed.guiCategory);
  groupId = static_cast<std::int8_t>(installed.groupId);
  state = kStateInstalled;
  guiIndex = installed.guiIndex != -1 ? installed.guiIndex : installed.contextId;
}

void cTableInfoBase::CheckTableInfoSource() {
  if (state < 4 || findTableInfoByContextId(contextId) != -1) return;
  hasTableInfo = false;
  state = 0;
}

void cTableInfoBase::CheckSkins() {
  for (std::int32_t i = 0; i < skins.count; ++i) {
    if (skins.items[i]->state > state) state = skins.items[i]->state;
  }
  if (!IsBaseTable()) return;
  std::sort(skins.items, skins.items + skins.count, [](const cTableInfoBase* a, const cTableInfoBase* b) {
    return a->GetGUIIndex() < b->GetGUIIndex();
  });
  if (skins.count > 0 && activeSkin < 0) activeSkin = static_cast<std::int8_t>(skins.items[0]->contextId);
}

void cTableInfoHolder::Init() {
  tablesChangedCount = 0;
  mCatalogueChanged.Register(
      gVODHandler.changed,
      Jy::Delegate<void()>::create<cTableInfoHolder, &cTableInfoHolder::OnVODStampEvent>(*this));
  mergeInstalled();
  OnVODStampEvent();
}

void cTableInfoHolder::Update() {
  if (tableInfoStamp == lastStamp) return;
  lastStamp = tableInfoStamp;
  mergeInstalled();
  OnTablesChanged();
}

void cTableInfoHolder::mergeInstalled() {
  for (std::int32_t i = 0; i < tableInfo.count; ++i) addDataSource(tableInfo.items[i]);
  for (std::int32_t i = 0; i < tables.count; ++i) tables.items[i]->CheckTableInfoSource();
  for (std::int32_t i = 0; i < tables.count; ++i) tables.items[i]->CheckSkins();
}

void cTableInfoHolder::OnVODStampEvent() {
  // The catalogue's entries join here once they are read; the skins are
  // checked again either way.
  for (std::int32_t i = 0; i < tables.count; ++i) tables.items[i]->CheckSkins();
  OnTablesChanged();
}

void cTableInfoBase::CheckDefaulSelectedSkin(const UserProfileTablesSection& nodes) {
  if (!IsBaseTable() || skinChosen) return;
  for (std::int32_t i = 0; i < skins.count; ++i) {
    const std::int32_t id = skins.items[i]->contextId;
    if (id < 0 || id >= UserProfileTablesSection::kNodeCount) continue;
    if ((nodes.NodeAt(id).flags & sTableNodeBase::kSelectedSkinFlag) == 0) continue;
    activeSkin = static_cast<std::int8_t>(id);
    skinChosen = true;
    return;
  }
}

void cTableInfoHolder::OnProfileLoaded(const UserProfileTablesSection& nodes) {
  for (std::int32_t i = 0; i < tables.count; ++i) tables.items[i]->CheckDefaulSelectedSkin(nodes);
}

void cTableInfoHolder::OnTablesChanged() {
  std::stable_sort(
      tables.items, tables.items + tables.count,
      [](const Jy::SharedPointer<cTableInfoBase>& a, const Jy::SharedPointer<cTableInfoBase>& b) {
        return a->GetGUIIndex() < b->GetGUIIndex();
      });
  ++tablesChangedCount;
  tablesChanged.Trigger();
}

void cTableInfoHolder::addDataSource(const TableInfo& installed) {
  for (std::int32_t i = 0; i < tables.count; ++i) {
    if (tables.items[i]->contextId == installed.contextId) {
      tables.items[i]->AddDataSource(installed);
      return;
    }
  }
  Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(installed.contextId));
  tables.add(record);
  record->AddDataSource(installed);
  if (installed.skinOfTable != -1) {
    cTableInfoBase& base = GetCreateTableInfo(installed.skinOfTable);
    base.skins.add(record.get());
    record->parent = &base;
  }
}

cTableInfoBase& cTableInfoHolder::GetCreateTableInfo(std::int32_t contextId) {
  for (std::int32_t i = 0; i < tables.count; ++i) {
    if (tables.items[i]->contextId == contextId) return *tables.items[i];
  }
  Jy::SharedPointer<cTableInfoBase> record(new cTableInfoBase(contextId));
  tables.add(record);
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

std::int32_t cTableInfoHolder::FindTableInfoByContextID(std::int32_t contextId) const {
  for (std::int32_t i = 0; i < tables.count; ++i) {
    if (tables.items[i]->contextId == contextId) return i;
  }
  return -1;
}

void cTableInfoHolder::Destroy() {
  mCatalogueChanged.Unregister();
  tables.destroy();
  tablesChangedCount = 0;
  lastStamp = 0;
}

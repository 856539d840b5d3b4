#include "app/flow/GuiSkin.h"

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "jy/core/String.h"
#include "menu/GUISkinHandler.h"
#include "shell/GameFlow.h"

namespace {

// The skin number of a record: its selected skin's for a base table; -1
// without a record.
std::int32_t skinNumberOf(const Jy::SharedPointer<cTableInfoBase>& record) {
  if (record.get() == nullptr) return -1;
  if (record->IsBaseTable()) {
    const Jy::SharedPointer<cTableInfoBase> skin = record->GetActiveSkin();
    return skin.get() != nullptr ? skin->GetGUISkinNumber() : -1;
  }
  return record->GetGUISkinNumber();
}

// What the skin handler asks of the game: no skin load starts while the
// game state is changing, and a table's skin only when its record exists.
bool stateSwitchChanging() { return gameFlow.isChanging(); }

bool tableExists(std::int32_t contextId, bool& startable) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  startable = record.get() != nullptr && record->IsStartable();
  return record.get() != nullptr;
}

}  // namespace

void guiSkinInitialize() {
  Jy::String path;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    const Jy::String folder = holder->GetConfigPath();
    path.format("%n%n", folder, Jy::PureString("skin_handlers.cfg"));
  } else {
    path = "skin_handlers.cfg";
  }
  gGUISkinHandler.Initialize(path);
  gGUISkinHandler.SetStateSwitchQuery(&stateSwitchChanging);
  gGUISkinHandler.SetTableQuery(&tableExists);
  // Headless runs follow a virtual clock: a skin must load within the same
  // frames whatever the machine's speed, as the game-state changes do.
  gGUISkinHandler.SetCompleteLoadsAtOnce(gameFlow.completesChangesAtOnce());
  gGUISkinHandler.UpdateMaterials(nullptr, true);
}

void guiSkinUpdateMaterials(Jy::Fp::Model* model) { gGUISkinHandler.UpdateMaterials(model, true); }

void guiSkinProcess(float dt) { gGUISkinHandler.Process(dt); }

bool isGuiSkinChangePrepared() { return gGUISkinHandler.IsGuiSkinChangePrepared(); }

std::int32_t guiSkinNumberForIndex(std::int32_t index) {
  if (index == -1) return -1;
  // A stale index (the list changed under a screen) is no table, not a stop.
  if (index < 0 || index >= gTableInfoHolder.GetTableCount()) return -1;
  return skinNumberOf(gTableInfoHolder.GetTableInfo(index));
}

std::int32_t guiSkinNumberForContextId(std::int32_t contextId) {
  return skinNumberOf(gTableInfoHolder.FindTableInfoPtrByContextID(contextId));
}

void ActivateGUISkinByIndex(std::int32_t index) { gGUISkinHandler.SetGuiSkin(guiSkinNumberForIndex(index)); }

void ActivateGUISkin(std::int32_t contextId) {
  gGUISkinHandler.SetGuiSkin(guiSkinNumberForContextId(contextId));
}

void RefreshGUISkin(std::int32_t contextId) {
  gGUISkinHandler.RefreshGUISkin(guiSkinNumberForContextId(contextId), false);
}

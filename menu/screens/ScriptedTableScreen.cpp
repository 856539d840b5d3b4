/*
 * Registers the table screen's script functions and answers them from a snapshot of the table's
 * record, which is looked up by mContextId. CheckTableState reads the record into a fresh
 * sTableState, compares it with mSnapshot, and stores it when it differs. A true result leads to
 * OnTableStateChanged re-showing list 0. The option checks for download, play and delete read the
 * record afresh each time. DownloadOffered keeps its process in mDownload so a running download is
 * not started twice.
 */
#include "menu/screens/ScriptedTableScreen.h"

#include "content/DeleteTableProcess.h"
#include "content/DownloadTableProcess.h"
#include "content/OnlineConfig.h"
#include "content/TableInfoHolder.h"
#include "shell/PlatformHelpers.h"

RTI_DEFINE_CLASS(cScriptedTableScreenMenuInterface)
void cScriptedTableScreenMenuInterface::InitClass(cClassRTIBase* rti, cScriptedTableScreenMenuInterface*) {
  tGUIMenuInterface<cScriptedTableScreen>::InitInterfaceClass(rti);
}

RTI_DEFINE_CLASS(cScriptedTableScreen)
void cScriptedTableScreen::InitClass(cClassRTIBase* rti, cScriptedTableScreen*) {
  RTI_ADD_PARENT(rti, cTableScreen);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsPackage", IsPackage);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsStartable", IsStartable);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsUpdateAvailable", IsUpdateAvailable);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsTrailerDisabled", IsTrailerDisabled);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsWatchTrailerButtonVisible", IsWatchTrailerButtonVisible);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsSkinned", IsSkinned);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "CheckTableVersion", CheckTableVersion);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "GetSkinSelectKey", GetSkinSelectKeyText);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "GetSkinSelectTooltipKey", GetSkinSelectTooltipKeyText);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "OpenTeamManagement", OpenTeamManagement);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsSkillzAvailable", IsSkillzAvailable);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsDeleteTableEnabled", IsDeleteTableEnabled);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "StartSkillzGame", StartSkillzGame);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsUpdateOffered", IsUpdateOffered);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsDeletable", IsDeletable);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsPlayOffered", IsPlayOffered);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "IsDownloadOffered", IsDownloadOffered);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "DownloadOffered", DownloadOffered);
  RTI_ADD_FUNCTION(rti, cScriptedTableScreen, "DeleteDownload", DeleteDownload);
}

void cScriptedTableScreen::GetTableState(sTableState& state) const {
  // The state is reset first, so with no record every field stays zero or false.
  state = sTableState();
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  if (record.get() == nullptr) return;
  state.recordState = static_cast<std::uint8_t>(record->state);
  state.package = record->IsRealGroup();
  state.startable = record->IsStartable();
  state.updateAvailable = record->IsUpdateAvailable();
  state.trailerDisabled = record->IsTrailerDisabled();
  // Example: a base table, or a record whose parent is set, counts as skinned.
  state.skinned = record->IsBaseTable() || record->parent != nullptr;
}

bool cScriptedTableScreen::CheckTableState() {
  sTableState state;
  GetTableState(state);
  // The defaulted equality compares every field, so a change in any one of them reports a change.
  if (state == mSnapshot) return false;
  mSnapshot = state;
  return true;
}

void cScriptedTableScreen::OnTableStateChanged() { ShowMenu(0); }

bool cScriptedTableScreen::IsWatchTrailerButtonVisible() const {
  return cJXOnlineConfig::Get()->IsWatchTrailerButtonVisible();
}

bool cScriptedTableScreen::CheckTableVersion() {
  Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  if (record.get() == nullptr) return false;
  // When the record has an active skin, the skin's required app version is checked instead of the
  // record's.
  if (Jy::SharedPointer<cTableInfoBase> skin = record->GetActiveSkin(); skin.get() != nullptr) record = skin;
  return cDelayedActivationScreen::CheckTableVersion(record->GetRequiredAppVersion());
}

// The process is created and no pointer to it is kept here.
void cScriptedTableScreen::StartSkillzGame() { new cJXSkillzGameProcess(); }

bool cScriptedTableScreen::IsDeletable(const Jy::PureString&) const {
  Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  // A record that is missing or cannot be started is never deletable.
  if (record.get() == nullptr || !record->IsStartable()) return false;
  const Jy::String library = getLibraryPath();
  // The table is deletable only when RemovablePath finds a non-empty path inside the player's
  // library.
  return ciOSDeleteTableProcess::RemovablePath(record->GetDataPath(), library).length > 0;
}

bool cScriptedTableScreen::IsDownloadOffered(const Jy::PureString&) const {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  return record.get() != nullptr && record->state == 3;
}

void cScriptedTableScreen::DownloadOffered(std::int32_t) {
  // The offer is checked again when the option is pressed, so a press after the record changed
  // does nothing.
  if (!IsDownloadOffered(Jy::PureString())) return;
  // A second press while the first download runs (before its box shows)
  // starts no second one.
  if (!mDownload.IsNull() && mDownload->GetState() != PlatformLib::eProcessState::Finished) return;
  mDownload = StartTableDownload();
}

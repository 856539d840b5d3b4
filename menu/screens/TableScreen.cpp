/*
 * Keeps a table's menu screen in step with the table's record. Activate fixes the table for this
 * showing, resolving a base table to its active skin and building the skin choice's text key.
 * StartActivation then lays out the list for the table's state at once and registers for the table
 * holder's change event. While the screen is fully up, a change that alters the state number moves
 * to the new list through ActivateMenu. The listener is dropped on both deactivation steps and in
 * the destructor.
 */
#include "menu/screens/TableScreen.h"

#include "content/ContentFiles.h"
#include "content/TableInfoHolder.h"
#include "gui/GUILog.h"
#include "gui/screens/GUINavigationLayout.h"
#include "menu/screens/ScriptedTableScreen.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"

RTI_DEFINE_CLASS(cTableScreenMenuInterface)
void cTableScreenMenuInterface::InitClass(cClassRTIBase* rti, cTableScreenMenuInterface*) {
  tGUIMenuInterface<cTableScreen>::InitInterfaceClass(rti);
}

RTI_DEFINE_CLASS(cTableScreen)
void cTableScreen::InitClass(cClassRTIBase* rti, cTableScreen*) {
  RTI_ADD_PARENT(rti, cMenuScreen);
  RTI_ADD_FUNCTION(rti, cTableScreen, "IsSkinnedTable", IsSkinnedTable);
  RTI_ADD_FUNCTION(rti, cTableScreen, "GetSkinSelectorCaption", GetSkinSelectorCaption);
  RTI_ADD_FUNCTION(rti, cTableScreen, "NavToSkinSelection", NavToSkinSelection);
}

cTableScreen::cTableScreen() { mSkinSelectTooltipKey.set(Jy::PureString()); }

cTableScreen::~cTableScreen() { mDataStamp.Unregister(); }

void cTableScreen::Activate(std::int32_t flags) {
  cMenuScreen::Activate(flags);
  // The table is fixed for this showing; a new choice counts at the next.
  mContextId = gActiveTableID;
  mImmediateMenu = false;
  mSkinned = false;
  // For a missing record or a table that is not a base table, mSkinned stays false and mContextId
  // stays gActiveTableID.
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  if (record.get() == nullptr || !record->IsBaseTable()) return;
  mSkinned = true;
  // The skin choice names the base table; everything else is its skin's.
  Jy::EmbeddedString<4 * kKeyCapacity> key;
  key.format("%n_SELECT_SKIN", record->GetShortName());
  const Jy::PureString formatted = key.view();
  // The key is formatted into a buffer four times the capacity, then cut to the prefix length
  // utf8PrefixLength gives within kKeyCapacity, with a warning when it is longer.
  if (formatted.length > kKeyCapacity) {
    JY_LOG(log_gui, Jy::logWarning, "table screen: skin key %n is longer than %n bytes: cut", formatted,
           kKeyCapacity);
  }
  mSkinSelectKey.set(Jy::PureString(formatted.data, utf8PrefixLength(formatted, kKeyCapacity)));
  const Jy::SharedPointer<cTableInfoBase> skin = record->GetActiveSkin();
  // A base table without an active skin keeps its own id.
  if (skin.get() != nullptr) mContextId = skin->contextId;
}

void cTableScreen::StartActivation() {
  ActivateButtonLayer();
  StartInClip(mAnim);
  // With mStateNumber at -1, any state other than -1 counts as a change; the result is not needed,
  // since the list is laid out just below.
  mStateNumber = -1;
  CheckTableState();
  // The first list comes at once, without the change-over.
  mPending = 0;
  mImmediateMenu = true;
  OnTableStateChanged();
  mImmediateMenu = false;
  mDataStamp.Register(gTableInfoHolder.tablesChanged,
                      Jy::Delegate<void()>::create<cTableScreen, &cTableScreen::OnTIHDataStampEvent>(*this));
  if (mNavigation != nullptr) mNavigation->ClearFocus();
}

void cTableScreen::Deactivate(std::int32_t flags) {
  // The listener is dropped before the base's deactivation, so no menu change starts while the
  // screen closes.
  gGroupSelected = false;
  mDataStamp.Unregister();
  cMenuScreen::Deactivate(flags);
  mImmediateMenu = false;
}

void cTableScreen::Deactivated() {
  mDataStamp.Unregister();
  cMenuScreen::Deactivated();
  mImmediateMenu = false;
}

void cTableScreen::TriggerActivationEvent() const {
  cZaruvidOnEnterScreenWithTableNameEvent event(mScreen != nullptr ? mScreen->GetName() : Jy::PureString());
  event.Trigger();
}

std::int32_t cTableScreen::GetTableState() const {
  const std::int32_t index = gTableInfoHolder.FindTableInfoByContextID(mContextId);
  // Example: an installed record with an update gives 1, one without gives 0; a missing or
  // not-installed record gives -1.
  if (index < 0) return -1;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.GetTableInfo(index);
  if (record.get() == nullptr || record->state != cTableInfoBase::kStateInstalled) return -1;
  return record->IsUpdateAvailable() ? 1 : 0;
}

bool cTableScreen::CheckTableState() {
  const std::int32_t state = GetTableState();
  // Example: kept 0 and read 1 stores 1 and returns true; reading 0 twice returns false the second
  // time.
  if (state == mStateNumber) return false;
  mStateNumber = state;
  return true;
}

void cTableScreen::OnTableStateChanged() { ShowMenu(mStateNumber); }

void cTableScreen::ShowMenu(std::int32_t n) {
  if (!mImmediateMenu) {
    ActivateMenu(n);
    return;
  }
  // Without a menu set nothing is laid out.
  if (mMenuSet != nullptr) mMenuSet->ActivateMenu(n, GetOrientation(), mComponentList);
}

bool cTableScreen::IsFullyActive() const {
  return mScreen != nullptr && mScreen->GetState() == GUI::cGUIScreen::kActive;
}

void cTableScreen::OnTIHDataStampEvent() {
  // Changes during activation or closing are ignored; StartActivation has already read the state.
  if (!IsFullyActive()) return;
  if (CheckTableState()) OnTableStateChanged();
}

Jy::Ucs2 cTableScreen::GetSkinSelectorCaption(const Jy::PureString&) const {
  // Without a string table the caption is empty.
  if (StringTable::sInstance == nullptr) return Jy::Ucs2();
  return StringTable::sInstance->getData(mSkinSelectKey.view());
}

void cTableScreen::NavToSkinSelection() {
  if (mCollection != nullptr) mCollection->NavForward(Jy::PureString("SkinSelectorScreen"), 0, 0);
}

void EnsureTableScreenClassesLinked() {
  // Stores the optimiser must keep: a bare "(void)&X" references nothing,
  // and a class only the menus' data names would not be linked in.
  const void* const classes[] = {&cTableScreen::s_ClassRTI, &cTableScreenMenuInterface::s_ClassRTI,
                                 &cScriptedTableScreen::s_ClassRTI,
                                 &cScriptedTableScreenMenuInterface::s_ClassRTI};
  for (const void* cls : classes) {
    const void* volatile kept = cls;
    (void)kept;
  }
}

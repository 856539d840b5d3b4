#include "rvn/operatormenu/OperatorMenu.h"

#include "rvn/operatormenu/OperatorMenuTable.h"
#include "rvn/operatormenu/SettingsHandler.h"
#include "vornix/VXEngine.h"

void OperatorMenu::DescribeType(VXTypeBuilder<OperatorMenu>& type) {
  using M = OperatorMenu;
  type.Name("OperatorMenu");
  type.Property<&M::IdleCount>("IdleCount", VX_PROVIDER(VXInt64PVP, kIdleCount), 2);
  type.Slot<&M::Onend>("end");
  type.Slot<&M::OnDMD_OperatorMenuMode>("DMD_OperatorMenuMode");
  type.Slot<&M::OnDMD_size_OFF>("DMD_size_OFF");
  type.Slot<&M::OnDMD_size_Small>("DMD_size_Small");
  type.Slot<&M::OnDMD_size_Medium>("DMD_size_Medium");
  type.Slot<&M::OnDMD_size_Large>("DMD_size_Large");
  type.Slot<&M::OnDMD_Position_Center>("DMD_Position_Center");
  type.Slot<&M::OnDMD_Position_topLeft>("DMD_Position_topLeft");
  type.Slot<&M::OnDMD_Position_topCenter>("DMD_Position_topCenter");
  type.Slot<&M::OnDMD_Position_topRight>("DMD_Position_topRight");
  type.Slot<&M::OnDMD_Position_bottomLeft>("DMD_Position_bottomLeft");
  type.Slot<&M::OnDMD_Position_bottomRight>("DMD_Position_bottomRight");
  sNeedAnExit = type.Signal<VXVoid>("needAnExit");
}

void RegisterOperatorMenuTypes() { VXRegisterTypes<OperatorMenu, SettingsHandler>(); }

void OperatorMenu::Initialize() {
  if (auto* table = dynamic_cast<OperatorMenuTable*>(GetEngine())) table->SetOperatorMenu(this);
  mSettingsHandler = static_cast<SettingsHandler*>(
      GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("SettingsHandler")));
  mOpenTable = nullptr;
  mForceFactory = false;
}

bool OperatorMenu::IsFactorySettings() const {
  // Only settings can differ from the factory's, and this table has none
  // until the menu's setting classes exist.
  return true;
}

void OperatorMenu::Activate() {
  mOpenTable = GetEngine();
  mForceFactory = false;
  // The first element of the menu's tree would take the focus here.
}

bool OperatorMenu::Process(float) {
  // A menu stays open only while an element of its tree has the focus; no
  // element class exists yet, so the frame after opening closes it.
  mOpenTable = nullptr;
  return false;
}

void OperatorMenu::Onend() {
  if (mOpenTable != nullptr) mOpenTable->Reset();
  mOpenTable = nullptr;
}

OperatorMenuTable* OperatorMenu::OpenTable() const { return dynamic_cast<OperatorMenuTable*>(mOpenTable); }

void OperatorMenu::OnDMD_OperatorMenuMode(const bool& on) {
  if (OperatorMenuTable* table = OpenTable()) table->SetOperatorMenuMode(on ? kModeOpen : 0);
}

void OperatorMenu::Size(std::int32_t size) {
  if (OperatorMenuTable* table = OpenTable()) table->SetOperatorMenuSize(size);
}

void OperatorMenu::Position(std::int32_t position) {
  if (OperatorMenuTable* table = OpenTable()) table->SetOperatorMenuPosition(position);
}

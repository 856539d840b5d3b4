/*
 * Keeps a table's on-screen buttons in step with the HUD. The table holds one record per button
 * type and passes each change of it to the HUD when one is registered. An OnScreenButtons object
 * changes its own properties and, once initialised inside a table, writes them into the record of
 * its Type. SysEvent reaches the HUD's launch button directly and leaves the record alone.
 */
#include "rvn/runtime/OnScreenButtons.h"

#include "rvn/runtime/VXTable.h"

VXStr VXOSBList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {
      "Left", "Right", "Launch", "Back", "Fullscreen Launch", "Wok PlotFill", "Wok HordeSwarm", "Special1"};
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

VXStr VXOSBPosList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"Default", "Left", "Right", "Top", "Bottom", "Special1Default"};
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

OSBInterface* FindOSBInterface() {
  VXInterface* framework = VXInterface::m_Instance;
  // Null when the framework has no instance or no HUD is registered.
  return framework != nullptr ? framework->GetComponentInterface<OSBInterface>() : nullptr;
}

// ---------------------------------------------------------------- the table's records

void VXTable::SetOSBState(std::int32_t component, bool visible, bool enabled, std::int32_t position,
                          const Jy::PureString& texture, const Jy::PureString& disabledTexture) {
  // A component outside 0 to 7 changes neither the record nor the HUD.
  if (component < 0 || component >= kOSBCount) return;
  OSBState& state = mOSBStates[component];
  state.visible = visible;
  state.enabled = enabled;
  state.position = position;
  state.texture = texture;
  state.disabledTexture = disabledTexture;
  // The record is kept even with no HUD, so OnGet can read it later.
  if (OSBInterface* hud = FindOSBInterface()) hud->SetOSBComponentState(this, component, state);
}

// ---------------------------------------------------------------- OnScreenButtons

void OnScreenButtons::DescribeType(VXTypeBuilder<OnScreenButtons>& type) {
  using O = OnScreenButtons;
  type.Name("OnScreenButtons");
  type.Property<&O::State, &O::OnSetState>("State", VX_PROVIDER(VXBoolPVP, false), VXPropertyDesc::kSaved, 0,
                                           5);
  type.Property<&O::Enabled, &O::OnSetEnabled>("Enabled", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&O::Type, &O::OnSetType>("Type", VX_PROVIDER(VXOSBPVP, kOSBLaunch), VXPropertyDesc::kSaved, 0,
                                         5);
  type.Property<&O::Position, &O::OnSetPosition>("Position", VX_PROVIDER(VXOSBPosPVP, 0), 0);
  type.Property<&O::Texture, &O::OnSetTexture>("Texture", VX_PROVIDER(VXStringPVP, nullptr), 0);
  type.Property<&O::DisabledTexture, &O::OnSetDisabledTexture>("DisabledTexture",
                                                               VX_PROVIDER(VXStringPVP, nullptr), 0);
  type.Slot<&O::OnOn>("On");
  type.Slot<&O::OnOff>("Off");
  type.Slot<&O::OnSetState>("Set");
  type.Slot<&O::OnGet>("Get");
  type.Slot<&O::OnEnable>("Enable");
  type.Slot<&O::OnDisable>("Disable");
  type.Slot<&O::OnSetEnabled>("SetEnabled");
  type.Slot<&O::OnSetTexture>("SetTexture");
  type.Slot<&O::OnSetDisabledTexture>("SetDisabledTexture");
  sState = type.Signal<bool>("State");
  sEnabled = type.Signal<bool>("Enabled");
  sPressed = type.Signal<VXVoid>("Pressed");
}

// Null when the engine is not a VXTable.
VXTable* OnScreenButtons::Table() const { return dynamic_cast<VXTable*>(GetEngine()); }

void OnScreenButtons::Initialize() {
  // State is not captured: Reset always turns it off.
  mInitialEnabled = Enabled;
  mInitialTexture = Texture;
  mInitialDisabledTexture = DisabledTexture;
}

void OnScreenButtons::Reset() {
  Enabled = mInitialEnabled;
  Texture = mInitialTexture;
  DisabledTexture = mInitialDisabledTexture;
  // Reset goes through OnSetState so that the restored values reach the table as well.
  OnSetState(false);
}

void OnScreenButtons::ForwardWithRecord(const OSBState& state) {
  // Forwards a changed copy of the table's record, so fields set by another object of the same
  // Type are kept.
  Table()->SetOSBState(Type, state.visible, state.enabled, state.position, state.texture,
                       state.disabledTexture);
}

void OnScreenButtons::OnSetState(const bool& on) {
  State = on;
  // Before initialisation only the property changes.
  if (!Forwarding()) return;
  // Unlike the other setters, this one writes all of this object's own fields over the record.
  Table()->SetOSBState(Type, State, Enabled, Position, Texture.view(), DisabledTexture.view());
}

void OnScreenButtons::OnGet() {
  VXTable* table = Table();
  if (table == nullptr) return;
  // Reads the record, so it also reports what another object of the same Type last set.
  Raise(sState, table->GetOSBState(Type).visible);
}

void OnScreenButtons::OnSetEnabled(const bool& on) {
  Enabled = on;
  if (!Forwarding()) return;
  OSBState state = Table()->GetOSBState(Type);
  state.enabled = Enabled;
  ForwardWithRecord(state);
}

void OnScreenButtons::OnSetTexture(const VXStr& name) {
  Texture = name;
  if (!Forwarding()) return;
  OSBState state = Table()->GetOSBState(Type);
  state.texture = Texture.view();
  ForwardWithRecord(state);
}

void OnScreenButtons::OnSetDisabledTexture(const VXStr& name) {
  DisabledTexture = name;
  if (!Forwarding()) return;
  OSBState state = Table()->GetOSBState(Type);
  state.disabledTexture = DisabledTexture.view();
  ForwardWithRecord(state);
}

void OnScreenButtons::OnSetType(const std::int32_t& type) {
  // A new Type is not forwarded: the old Type's record stays as it was.
  if (type >= 0 && type < kOSBCount) Type = type;
}

void OnScreenButtons::OnSetPosition(const std::int32_t& position) {
  if (position >= 0 && position < static_cast<std::int32_t>(VXOSBPosList::kCount)) Position = position;
}

// ---------------------------------------------------------------- SysEvent

void SysEvent::DescribeType(VXTypeBuilder<SysEvent>& builder) {
  builder.Name("SysEvent");
  builder.Property<&SysEvent::type>("type", VX_PROVIDER(VXStringPVP, ""));
  builder.Slot<&SysEvent::Ontrigger>("trigger");
}

void SysEvent::Ontrigger() {
  OSBInterface* hud = FindOSBInterface();
  if (hud == nullptr) return;
  // Any other type does nothing.
  const bool start = VXCompareStr(type, VXStr::Ref("launchbutton_start")) == 0;
  if (!start && VXCompareStr(type, VXStr::Ref("launchbutton_stop")) != 0) return;
  OSBState state;
  state.visible = start;
  state.enabled = true;
  // Position and textures go as their defaults, and outside a table the HUD gets a null table.
  hud->SetOSBComponentState(dynamic_cast<VXTable*>(GetEngine()), kOSBLaunch, state);
}

/*
 * Registers the table's camera script types and a property provider for 4 x 4 matrices. It also
 * holds the CameraObject helpers, which reach the running table, its camera host and the
 * "CameraManager" singleton through an object's engine. Each interface's slot sends the host to a
 * fixed or special camera node, and Pick swaps in the split-screen node when the table runs split.
 * SimpleFixedCameraInterface puts the manager back to single-ball mode, clears its pending mode
 * and stops its change timer before showing its node. On restore it hands the view back through
 * the manager's UpdateCamera.
 */
#include "rvn/cameras/Cameras.h"

#include <cmath>
#include <cstring>

#include "rvn/cameras/BallTracking.h"
#include "rvn/cameras/CameraManager.h"
#include "rvn/runtime/VXTable.h"
#include "vornix/VXInterface.h"

// ---------------------------------------------------------------- providers

VXStr VXCameraDisableModeList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"True", "False", "halcyonZaruvid_platformDefault"};
  // An index of kCount or more gives an empty label rather than reading past the table.
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

VXMatrixPVP::VXMatrixPVP() {
  // The invalid value is zeroed byte by byte before its first element is set to NaN, so any two
  // invalid matrices have identical bytes and match under the bitwise equality.
  m_InvalidValue = Jy::Matrix_float{};
  std::memset(m_InvalidValue.m, 0, sizeof m_InvalidValue.m);
  m_InvalidValue.m[0] = std::nanf("");
  // Parsing starts from the invalid value and not from this default, so a failed parse can never
  // look like an identity matrix.
  m_DefaultValue = Jy::Matrix_float::identity;
  m_ParseBuffer = m_DefaultValue;
}

VXStr VXMatrixPVP::ToStringInternal(VXEngine* engine, const Jy::Matrix_float& value) {
  const float* m = value.m;
  Jy::String text;
  text.format("{{%n, %n, %n, %n}, {%n, %n, %n, %n}, {%n, %n, %n, %n}, {%n, %n, %n, %n}}", m[0], m[1], m[2],
              m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
  // The text is copied into the engine's storage, so the returned string does not point into the
  // local buffer that dies here.
  return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
}

// Braces, commas and whitespace are only separators and their nesting is never checked. "1 0 0 0 0
// 1 0 0 0 0 1 0 0 0 0 1" parses like the braced form, while "{{1, 2, 3}}" fails with a count of 3.
Jy::Matrix_float VXMatrixPVP::ParseValueInternal(VXEngine* engine, const Jy::PureString& text) {
  Jy::Matrix_float value = m_InvalidValue;
  std::int32_t count = 0;
  std::int32_t i = 0;
  while (i < text.length) {
    const char c = text.data[i];
    if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    std::int32_t end = i;
    while (end < text.length && std::strchr("{},\t\n\r ", text.data[end]) == nullptr) ++end;
    const Jy::PureString token(text.data + i, end - i);
    // One token that is not a float, such as "1e", rejects the whole text at once.
    if (!token.isFloat()) {
      SetError(engine, "not a number in a matrix", text);
      return m_InvalidValue;
    }
    // Numbers past the sixteenth are counted, never stored.
    if (count < kElements) value.m[count] = token.asFloat();
    ++count;
    i = end;
  }
  // Extra numbers were still counted, so a text with 17 numbers fails here even though the first
  // 16 were stored.
  if (count != kElements) {
    SetError(engine, "a matrix takes 16 numbers", text);
    return m_InvalidValue;
  }
  return value;
}

void VXMatrixPVP::SaveTyped(DataBufferIOHandler& handler, const Jy::Matrix_float& value, std::uint32_t) {
  // Writes m[0] to m[15] in order; LoadTyped reads back in the same order, and the two loops must
  // stay matched. The trailing argument is ignored.
  for (const float element : value.m) handler.WriteFloat(element);
}

void VXMatrixPVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, Jy::Matrix_float& value, std::uint32_t) {
  for (float& element : value.m) element = handler.ReadFloat();
}

std::int32_t VXMatrixPVP::CompareValues(const Jy::Matrix_float& a, const Jy::Matrix_float& b) {
  // A NaN pair is neither below nor above, so it falls through to the next element. For a = {1,
  // ...} and b = {2, ...}, the result is 1.
  for (std::int32_t i = 0; i < kElements; ++i) {
    if (a.m[i] < b.m[i]) return 1;
    if (a.m[i] > b.m[i]) return -1;
  }
  return 0;
}

// ---------------------------------------------------------------- access

VXTable* CameraObject::TableOf(const VXTarget& object) { return dynamic_cast<VXTable*>(object.GetEngine()); }

TableCameraHost* CameraObject::HostOf(const VXTarget& object) {
  VXTable* table = TableOf(object);
  return table != nullptr ? &table->GetCameraHost() : nullptr;
}

CameraManager* CameraObject::ManagerOf(const VXTarget& object) {
  // Without an engine there is no type manager to ask. Otherwise the singleton registered under
  // "CameraManager" is returned, cast without a type check.
  if (object.GetEngine() == nullptr) return nullptr;
  return static_cast<CameraManager*>(
      object.GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("CameraManager")));
}

const VXStr& CameraObject::Pick(const VXTarget& object, const VXStr& main, const VXStr& split) {
  const VXTable* table = TableOf(object);
  return table != nullptr && table->IsSplitScreen() ? split : main;
}

// ---------------------------------------------------------------- VXCamera

void VXCamera::DescribeType(VXTypeBuilder<VXCamera>& type) {
  using C = VXCamera;
  type.Name("Camera");
  type.Property<&C::cameraName>("cameraName", VX_PROVIDER(VXStringPVP, "camera"), 0);
  type.Property<&C::centerDummy>("centerDummy", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::bottomLimitDummy>("bottomLimitDummy", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::topLimitDummy>("topLimitDummy", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::bottomCamera>("bottomCamera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::topCamera>("topCamera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::MultiballCamera>("MultiballCamera", VX_PROVIDER(VXBoolPVP, false), 0);
  // kUnsetIndex is the default until a script sets the camera's slot index.
  type.Property<&C::index>("index", VX_PROVIDER(VXInt64PVP, kUnsetIndex), 0);
  // The slot forwards to the virtual Onactivate, so subclasses change behaviour without
  // re-registering the slot.
  type.Slot<&C::Onactivate_slot>("activate");
}

void VXCamera::Initialize() {
  // Pairs the object's name with its cameraName as a display string, and only when the interface
  // framework instance exists.
  if (VXInterface* framework = VXInterface::m_Instance) {
    framework->RegisterString(Jy::PureString(GetName().data, GetName().length),
                              Jy::PureString(cameraName.data, cameraName.length));
  }
}

// ---------------------------------------------------------------- interfaces

void CameraInterface::DescribeType(VXTypeBuilder<CameraInterface>& type) {
  using C = CameraInterface;
  type.Name("CameraInterface");
  type.Property<&C::disableChange>("disableChange",
                                   VX_PROVIDER(VXCameraDisableModePVP, VXCameraDisableModeList::kTrue));
  type.Property<&C::VRMiniplayfieldCam>("VRMiniplayfieldCam", VX_PROVIDER(VXBoolPVP, false), 0);
  // The signal ids are static and shared by every interface subclass that raises them.
  sActivated = type.Signal<VXVoid>("activated");
  sNotAllowed = type.Signal<VXVoid>("notAllowed");
  sDeactivated = type.Signal<VXVoid>("deactivated");
}

void SimpleFixedCameraInterface::DescribeType(VXTypeBuilder<SimpleFixedCameraInterface>& type) {
  using C = SimpleFixedCameraInterface;
  type.Name("SimpleFixedCameraInterface");
  type.Property<&C::Camera>("Camera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::SplitScreenCamera>("SplitScreenCamera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::immediately>("immediately", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Slot<&C::Onactivate>("activate");
  type.Slot<&C::Onrestore>("restore");
}

void SimpleFixedCameraInterface::Initialize() {
  // Phones and tablets let the player change the camera meanwhile.
  if (disableChange == VXCameraDisableModeList::kPlatformDefault) {
    const VXTable* table = TableOf(*this);
    // With no table, the device counts as a phone, so a platform-default interface then allows
    // changes (kFalse).
    const std::int32_t platform = table != nullptr ? table->GetPlatform() : VXTable::kPhone;
    if (platform == VXTable::kPhone || platform == VXTable::kTablet)
      disableChange = VXCameraDisableModeList::kFalse;
  }
  // Falling back to Camera means Pick only ever yields an empty node when Camera itself is empty.
  if (SplitScreenCamera.length == 0) SplitScreenCamera = Camera;
}

void SimpleFixedCameraInterface::Onactivate() {
  if (Camera.length == 0) return;
  CameraManager* manager = ManagerOf(*this);
  if (manager == nullptr) return;
  // Refused only when the manager is out of single-ball mode and a mode change is still pending.
  // Either condition alone lets the interface take over.
  if (manager->CameraMode != 0 && manager->GetPendingMode() != 0) {
    Raise(sNotAllowed);
    return;
  }
  // The manager records this interface first. Activate(false) then leaves the property
  // "immediately" to decide whether the cut is instant.
  manager->ActiveCamera(this);
  Activate(false);
}

void SimpleFixedCameraInterface::Activate(bool now) {
  if (CameraManager* manager = ManagerOf(*this)) {
    // The manager's mode state is cleared before the host switches, so a pending multiball change
    // cannot replace this fixed view afterwards.
    manager->CameraMode = 0;
    manager->SetPendingMode(0);
    manager->CancelChange();
  }
  const VXStr& node = Pick(*this, Camera, SplitScreenCamera);
  if (TableCameraHost* host = HostOf(*this); host != nullptr && node.length > 0)
    host->SetFixedCameraMode(Jy::PureString(node.data, node.length), now || immediately);
}

void SimpleFixedCameraInterface::Onrestore() {
  CameraManager* manager = ManagerOf(*this);
  if (manager == nullptr) return;
  // Only an interface that forbade changes gives them back. Every restore asks the manager to
  // rebuild its view.
  if (disableChange == VXCameraDisableModeList::kTrue) manager->EnableChange();
  manager->UpdateCamera(immediately);
}

void BallCameraInterface::DescribeType(VXTypeBuilder<BallCameraInterface>& type) {
  using C = BallCameraInterface;
  type.Name("BallCameraInterface");
  type.Property<&C::immediately>("immediately", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&C::Camera>("Camera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&C::SplitScreenCamera>("SplitScreenCamera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Slot<&C::Onactivate>("activate");
}

void BallCameraInterface::Initialize() {
  if (SplitScreenCamera.length == 0) SplitScreenCamera = Camera;
}

void BallCameraInterface::Onactivate() {
  const CameraManager* manager = ManagerOf(*this);
  // Unlike the fixed interface, this one does nothing outside single-ball mode and leaves the
  // manager's state alone.
  if (manager == nullptr || manager->CameraMode != 0) return;
  const VXStr& node = Pick(*this, Camera, SplitScreenCamera);
  if (TableCameraHost* host = HostOf(*this); host != nullptr && node.length > 0)
    host->SetFixedCameraMode(Jy::PureString(node.data, node.length), immediately);
}

bool BallCameraInterface::PostLoad() {
  // After a load, the manager re-applies its own view, without an instant cut, over whatever
  // camera was active.
  if (CameraManager* manager = ManagerOf(*this)) manager->UpdateCamera(false);
  return false;
}

void DebugCamera::DescribeType(VXTypeBuilder<DebugCamera>& type) {
  using C = DebugCamera;
  type.Name("DebugCamera");
  type.Property<&C::immediately>("immediately", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&C::Camera>("Camera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Slot<&C::Onactivate>("activate");
}

void DebugCamera::Onactivate() {
  // Only an empty Camera stops it; no manager mode or pending change is consulted.
  if (Camera.length == 0) return;
  if (TableCameraHost* host = HostOf(*this))
    host->SetFixedCameraMode(Jy::PureString(Camera.data, Camera.length), immediately);
}

void SixaxisCamera::DescribeType(VXTypeBuilder<SixaxisCamera>& type) {
  using C = SixaxisCamera;
  type.Name("SixaxisCamera");
  type.Property<&C::cameraName>("cameraName", VX_PROVIDER(VXStringPVP, "camera"));
  type.Property<&C::centerDummy>("centerDummy", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&C::bottomLimitDummy>("bottomLimitDummy", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&C::topLimitDummy>("topLimitDummy", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&C::bottomCamera>("bottomCamera", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&C::topCamera>("topCamera", VX_PROVIDER(VXStringPVP, ""));
  type.Slot<&C::Onactivate>("activate");
}

void SixaxisCamera::Onactivate() {
  if (TableCameraHost* host = HostOf(*this)) {
    // Only the five node names go to the host; cameraName is not passed.
    host->SetSixaxisCameraMode(centerDummy.view(), bottomLimitDummy.view(), topLimitDummy.view(),
                               bottomCamera.view(), topCamera.view());
  }
}

void PIP_Camera::DescribeType(VXTypeBuilder<PIP_Camera>& type) {
  using C = PIP_Camera;
  type.Name("PIP_Camera");
  type.Property<&C::Camera>("Camera", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Slot<&C::OnPIPOff>("PIPOff");
  type.Slot<&C::OnActivate>("Activate");
}

void PIP_Camera::OnPIPOff() {
  if (TableCameraHost* host = HostOf(*this)) host->SetPipOff();
}

void PIP_Camera::OnActivate() {
  if (TableCameraHost* host = HostOf(*this)) host->SetPipCamera(Camera.view());
}

void PIPConfig::DescribeType(VXTypeBuilder<PIPConfig>& type) {
  type.Name("PIPConfig");
  type.Slot<&PIPConfig::OngetConf>("getConf");
  sPipMode = type.Signal<std::int64_t>("pipMode");
  sSetting[0] = type.Signal<VXVoid>("pip_Off");
  sSetting[1] = type.Signal<VXVoid>("pip_GuideOnly");
  sSetting[2] = type.Signal<VXVoid>("pip_GuideAndFx");
  sSetting[3] = type.Signal<VXVoid>("pip_Permanent");
}

void PIPConfig::OngetConf() {
  TableCameraHost* host = HostOf(*this);
  // Without a host the setting reads as 0, so pip_Off is raised.
  const std::int32_t setting = host != nullptr ? host->PipMode() : 0;
  Raise(sPipMode, static_cast<std::int64_t>(setting));
  // A setting outside the four has no named signal.
  if (setting >= 0 && setting < 4) Raise(sSetting[setting]);
}

void RegisterCameraTypes() {
  // Every type a table script can create from this group must be listed here before tables load.
  VXRegisterTypes<VXCamera, CameraInterface, CameraManager, CameraManagerNG, BallTrackingCamera,
                  SixaxisCamera, BallCameraInterface, DebugCamera, SimpleFixedCameraInterface, PIP_Camera,
                  BallTracking, PIPConfig>();
}

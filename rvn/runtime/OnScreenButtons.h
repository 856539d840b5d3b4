#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "vornix/VXStrPort.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXInterface.h"
#include "vornix/VXTargetClass.h"

class VXTable;

// The on-screen buttons a table script drives.
enum OSBComponent : std::int32_t {
  kOSBLeft = 0,
  kOSBRight = 1,
  kOSBLaunch = 2,
  kOSBBack = 3,
  kOSBFullscreenLaunch = 4,
  kOSBWokPlotFill = 5,
  kOSBWokHordeSwarm = 6,
  kOSBSpecial1 = 7,
};
inline constexpr std::int32_t kOSBCount = 8;

struct VXOSBList : VXIndexList {
  static constexpr std::uint32_t kCount = kOSBCount;
  static VXStr GetLabel(std::uint32_t index);
};
// Where a button sits: "Default", "Left", "Right", "Top", "Bottom",
// "Special1Default".
struct VXOSBPosList : VXIndexList {
  static constexpr std::uint32_t kCount = 6;
  static VXStr GetLabel(std::uint32_t index);
};
using VXOSBPVP = VXEnumPVP<VXOSBList, std::int32_t>;
using VXOSBPosPVP = VXEnumPVP<VXOSBPosList, std::int32_t>;

// One button as the HUD shows it.
struct OSBState {
  bool visible = false;
  bool enabled = false;
  std::int32_t position = 0;
  Jy::String texture;
  Jy::String disabledTexture;
};

// The HUD's side: registered with the framework's host under
// "OSBInterface"; the running table forwards every change of a button.
class OSBInterface : public VXComponentInterface {
 public:
  static VXStr InterfaceType() { return VXStr::Ref("OSBInterface"); }
  VXStr GetComponentInterfaceType() const override { return InterfaceType(); }
  virtual void SetOSBComponentState(VXTable* table, std::int32_t component, const OSBState& state) = 0;
};

// The registered HUD, or null.
OSBInterface* FindOSBInterface();

// One on-screen button of the script: its own State, Enabled and textures,
// forwarded to the table's record of its Type once the object is
// initialised. Two objects of one Type share that record.
class OnScreenButtons : public VXTargetClass<OnScreenButtons, VXTarget> {
 public:
  bool State = false;
  bool Enabled = true;
  std::int32_t Type = kOSBLaunch;
  std::int32_t Position = 0;
  VXStr Texture;
  VXStr DisabledTexture;

  static inline std::int32_t sState = -1;
  static inline std::int32_t sEnabled = -1;
  static inline std::int32_t sPressed = -1;

  static void DescribeType(VXTypeBuilder<OnScreenButtons>& type);

  void Initialize() override;
  void Reset() override;

  void OnSetState(const bool& on);
  void OnOn() { OnSetState(true); }
  void OnOff() { OnSetState(false); }
  void OnGet();
  void OnSetEnabled(const bool& on);
  void OnEnable() { OnSetEnabled(true); }
  void OnDisable() { OnSetEnabled(false); }
  void OnSetTexture(const VXStr& name);
  void OnSetDisabledTexture(const VXStr& name);
  // A Type or Position outside its list is refused: the property keeps
  // its value.
  void OnSetType(const std::int32_t& type);
  void OnSetPosition(const std::int32_t& position);

 private:
  VXTable* Table() const;
  bool Forwarding() const { return (GetLifeFlags() & kInitialized) != 0 && Table() != nullptr; }
  void ForwardWithRecord(const OSBState& state);

  bool mInitialEnabled = true;
  VXStr mInitialTexture;
  VXStr mInitialDisabledTexture;
};

// A system event of the script: "launchbutton_start" and
// "launchbutton_stop" show and hide the HUD's launch button directly, past
// the table's records.
class SysEvent : public VXTargetClass<SysEvent, VXTarget> {
 public:
  VXStr type;

  static void DescribeType(VXTypeBuilder<SysEvent>& type);
  void Ontrigger();
};

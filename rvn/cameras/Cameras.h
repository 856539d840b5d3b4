#pragma once

#include <cstdint>

#include "jy/core/Matrix.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class CameraManager;
class TableCameraHost;
class VXTable;

// Whether the player may change the camera while an interface holds the view.
struct VXCameraDisableModeList : VXIndexList {
  static constexpr std::int32_t kTrue = 0;
  static constexpr std::int32_t kFalse = 1;
  // Decided by the device class when the interface initialises.
  static constexpr std::int32_t kPlatformDefault = 2;
  static constexpr std::uint32_t kCount = 3;
  static constexpr const char* kSignature = "VXCameraDisableMode";
  static VXStr GetLabel(std::uint32_t index);
};
using VXCameraDisableModePVP = VXEnumPVP<VXCameraDisableModeList, std::int32_t>;

// Bitwise, so the invalid matrix (its first element NaN) equals itself.
template <>
inline bool VXValueEquals(const Jy::Matrix_float& a, const Jy::Matrix_float& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// A 4 x 4 matrix property: "{{a, b, c, d}, {...}, {...}, {...}}" in storage
// order, 16 little-endian floats in saved state, nothing in binary
// skeletons. A text without exactly 16 numbers is refused.
class VXMatrixPVP : public VXPropertyValueProvider<Jy::Matrix_float> {
 public:
  static constexpr std::int32_t kElements = 16;
  VXMatrixPVP();
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("Matrix"); }
  VXStr GetSignature() override { return VXStr::Ref("Matrix"); }
  VXStr ToStringInternal(VXEngine* engine, const Jy::Matrix_float& value) override;
  Jy::Matrix_float ParseValueInternal(VXEngine* engine, const Jy::PureString& text) override;
  void SaveTyped(DataBufferIOHandler& handler, const Jy::Matrix_float& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, Jy::Matrix_float& value, std::uint32_t) override;
  // The first differing element decides (b above a: 1).
  std::int32_t CompareValues(const Jy::Matrix_float& a, const Jy::Matrix_float& b) override;
};

// Script objects of this group reach the table and its camera manager
// through these.
class CameraObject {
 protected:
  static VXTable* TableOf(const VXTarget& object);
  // The table's host views; null outside a running table.
  static TableCameraHost* HostOf(const VXTarget& object);
  static CameraManager* ManagerOf(const VXTarget& object);
  // The split-screen node when the table runs split, else the main one.
  static const VXStr& Pick(const VXTarget& object, const VXStr& main, const VXStr& split);
};

// A single-ball camera of the camera manager's list: five model nodes the
// host interpolates between by where the followed ball lies.
class VXCamera : public VXTargetClass<VXCamera, VXTarget>, protected CameraObject {
 public:
  static constexpr std::int64_t kUnsetIndex = INT64_MIN;

  VXStr cameraName = VXStr::Ref("camera");
  VXStr centerDummy;
  VXStr bottomLimitDummy;
  VXStr topLimitDummy;
  VXStr bottomCamera;
  VXStr topCamera;
  bool MultiballCamera = false;
  std::int64_t index = kUnsetIndex;
  // The manager that listed the camera.
  CameraManager* manager = nullptr;

  static void DescribeType(VXTypeBuilder<VXCamera>& type);
  void Initialize() override;
  void Onactivate_slot() { Onactivate(); }
  virtual void Onactivate() {}
  virtual bool IsMultiBallAsked() { return false; }
};

// Base of the views that take the camera over from the manager.
class CameraInterface : public VXTargetClass<CameraInterface, VXTarget>, protected CameraObject {
 public:
  std::int32_t disableChange = VXCameraDisableModeList::kTrue;
  bool VRMiniplayfieldCam = false;

  static inline std::int32_t sActivated = -1;
  static inline std::int32_t sNotAllowed = -1;
  static inline std::int32_t sDeactivated = -1;

  static void DescribeType(VXTypeBuilder<CameraInterface>& type);
  // Re-applies the interface's view.
  virtual void Activate(bool) {}
};

class VXObjectPVPCameraInterface : public VXObjectPVP<CameraInterface> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("CameraInterface"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(CameraInterface,True)"); }
};

// Takes the view over with a fixed camera until restored.
class SimpleFixedCameraInterface : public VXTargetClass<SimpleFixedCameraInterface, CameraInterface> {
 public:
  VXStr Camera;
  VXStr SplitScreenCamera;
  bool immediately = false;

  static void DescribeType(VXTypeBuilder<SimpleFixedCameraInterface>& type);
  void Initialize() override;
  void Activate(bool now) override;
  void Onactivate();
  void Onrestore();
};

// Switches to a fixed camera in single-ball mode without taking the view
// over: the manager's next view update replaces it.
class BallCameraInterface : public VXTargetClass<BallCameraInterface, VXTarget>, protected CameraObject {
 public:
  bool immediately = false;
  VXStr Camera;
  VXStr SplitScreenCamera;

  static void DescribeType(VXTypeBuilder<BallCameraInterface>& type);
  void Initialize() override;
  bool PostLoad() override;
  void Onactivate();
};

// Switches to a fixed camera unconditionally.
class DebugCamera : public VXTargetClass<DebugCamera, VXTarget>, protected CameraObject {
 public:
  bool immediately = false;
  VXStr Camera;

  static void DescribeType(VXTypeBuilder<DebugCamera>& type);
  void Onactivate();
};

// Switches to the motion-sensor camera.
class SixaxisCamera : public VXTargetClass<SixaxisCamera, VXTarget>, protected CameraObject {
 public:
  VXStr cameraName = VXStr::Ref("camera");
  VXStr centerDummy;
  VXStr bottomLimitDummy;
  VXStr topLimitDummy;
  VXStr bottomCamera;
  VXStr topCamera;

  static void DescribeType(VXTypeBuilder<SixaxisCamera>& type);
  void Onactivate();
};

// Shows or hides a camera in the picture-in-picture window.
class PIP_Camera : public VXTargetClass<PIP_Camera, VXTarget>, protected CameraObject {
 public:
  VXStr Camera;

  static void DescribeType(VXTypeBuilder<PIP_Camera>& type);
  void OnPIPOff();
  void OnActivate();
};

// Reports the player's picture-in-picture setting.
class PIPConfig : public VXTargetClass<PIPConfig, VXTarget>, protected CameraObject {
 public:
  static inline std::int32_t sPipMode = -1;
  // pip_Off, pip_GuideOnly, pip_GuideAndFx, pip_Permanent.
  static inline std::int32_t sSetting[4] = {-1, -1, -1, -1};

  static void DescribeType(VXTypeBuilder<PIPConfig>& type);
  void OngetConf();
};

// "Camera", "CameraInterface", "CameraManager", "CameraManagerNG",
// "BallTrackingCamera", "SixaxisCamera", "BallCameraInterface",
// "DebugCamera", "SimpleFixedCameraInterface", "PIP_Camera",
// "BallTracking", "PIPConfig".
void RegisterCameraTypes();

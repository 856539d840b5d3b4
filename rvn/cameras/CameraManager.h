#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/cameras/Cameras.h"
#include "rvn/runtime/TableCameras.h"
#include "vornix/VXTargetClass.h"

class DMInterfaceBase;
class PermanentStorageGroup;
class Timer;

// Decides which view of the table the host shows and when it changes: the
// selected camera following the tracked ball, the fixed multiball camera
// once several balls have been in play for changeTimeout seconds, a camera
// interface that holds the view, and the free camera while the view button
// is held. The player's choice is kept in the table's "camera" settings.
class CameraManager : public VXTargetClass<CameraManager, VXTarget>,
                      public TableCameraHandler,
                      protected CameraObject {
 public:
  // Cameras are listed by index; an index past this is a script's mistake.
  static constexpr std::int64_t kMaxCameraIndex = 255;
  // Balls slower than this (units per second) are resting.
  static constexpr float kMovingSpeed = 0.02f;

  CameraInterface* ActiveCamera_ = nullptr;
  std::int64_t Actual = 0;
  std::int64_t CameraMode = 0;
  bool EnableFreeCam = false;
  float changeTimeout = 1.0f;
  VXStr FixedCamera = VXStr::Ref("Camera_01");
  VXStr SplitScreenFixedCamera = VXStr::Ref("Camera_01");
  float ps3_specialView_Threshold = 0.3f;
  DMInterfaceBase* camDMI = nullptr;

  static inline std::int32_t sSplitScreenMode = -1;
  static inline std::int32_t sSelected = -1;
  static inline std::int32_t sDefault = -1;
  static inline std::int32_t sDisabled = -1;
  static inline std::int32_t sEnabled = -1;
  static inline std::int32_t sCameraJustPressed = -1;
  static inline std::int32_t sSpecialViewPressed = -1;
  static inline std::int32_t sSpecialViewActivated = -1;
  static inline std::int32_t sSpecialViewDeactivated = -1;
  static inline std::int32_t sChangeNotAllowed = -1;
  static inline std::int32_t sLaying = -1;
  static inline std::int32_t sStanding = -1;

  static void DescribeType(VXTypeBuilder<CameraManager>& type);

  void Initialize() override;
  void PostInitialize() override;
  void Reset() override;
  bool PostLoad() override;

  // ---- the running table's calls
  bool Process() override;
  void ProcessBallMoving() override;
  void Start() override;

  // ---- cameras and interfaces
  virtual void Select(std::uint32_t index);
  virtual void HandleViewButtonJustPressed();
  virtual void UpdateCamera(bool immediately);
  virtual void OnSplitScreenModeChanged();
  virtual bool IsCameraChangeDisabled() const;
  virtual VXCamera* GetActiveVXCamera() const;
  void ActiveCamera(CameraInterface* interface);
  void EnableChange();
  void RequestMode(std::int32_t mode);
  void StopFreeCamera();
  void InitializeCameras(bool all);
  std::int32_t GetDefaultCamera() const { return 0; }

  // ---- slots
  void OnEnableFreeCam(const bool& enable);
  void OngetSplitScreenMode();
  void OnforceSetMulticam();

  // ---- state for camera interfaces and tests
  std::int32_t GetPendingMode() const { return mPendingMode; }
  void SetPendingMode(std::int32_t mode) { mPendingMode = mode; }
  Timer* GetChangeTimer() const { return mChangeTimer; }
  // Stops the change timer when it runs.
  void CancelChange();
  std::int32_t GetTrackedBall() const { return mTrackedBall; }
  bool IsFreeCameraActive() const { return mFreeCameraActive; }
  const Jy::DynamicArray<VXCamera*>& GetCameraList() const { return mCameraList; }
  bool IsSplitScreen() const;

 protected:
  // The camera in that slot, or null.
  VXCamera* CameraAt(std::int64_t index) const;
  // An interface holds the view and forbids changes (any mode but "False").
  bool InterfaceBlocks() const;
  // Stores the value in that entry of "camera".
  void Store(std::int32_t entry, std::int64_t value);
  std::int64_t Stored(std::int32_t entry) const;
  // Fires `selected` with the camera's display name.
  void FireSelected(const VXCamera& camera);
  void ShowSingleBall(const VXCamera& camera, bool immediately);
  void ShowFixed(const VXStr& node, bool immediately);
  void FireOrientation();
  bool Landscape() const;

  std::int32_t mPendingMode = 0;
  Timer* mChangeTimer = nullptr;
  Jy::DynamicArray<VXCamera*> mCameraList;
  PermanentStorageGroup* mCameraGroup = nullptr;
  std::int32_t mTrackedBall = 0;
  bool mStarted = false;
  bool mViewButtonHeld = false;
  float mViewPressTime = 0.0f;
  bool mFreeCameraActive = false;
  bool mLaying = true;
};

// The manager with its own multiball camera choice (ActualMulti, entry 1).
class CameraManagerNG : public VXTargetClass<CameraManagerNG, CameraManager> {
 public:
  std::int64_t ActualMulti = 0;

  static inline std::int32_t sCameraJustPressedMultiball = -1;
  static inline std::int32_t sDefaultMulti = -1;
  static inline std::int32_t sSingleCameraSelected = -1;
  static inline std::int32_t sSplitScreenCameraSelected = -1;
  static inline std::int32_t sMultiCameraSelected = -1;

  static void DescribeType(VXTypeBuilder<CameraManagerNG>& type);

  void Initialize() override;
  void Reset() override;
  bool PostLoad() override;
  void Start() override;
  void Select(std::uint32_t index) override;
  void HandleViewButtonJustPressed() override;
  void UpdateCamera(bool immediately) override;
  VXCamera* GetActiveVXCamera() const override;

  void OnupdateCamera(const bool& immediately) { UpdateCamera(immediately); }
  void OnsetDefaulSingleCameraIndex(const std::int64_t& index) { Actual = index; }
  void OnsetDefaultMultiCam(const std::int64_t& index);
  void OnsetSplitScreenFxdCamera(const VXUcs2& node);
  void OnreInitializeCameras() { InitializeCameras(false); }

 private:
  // ActualMulti in multiball mode, else Actual.
  std::int64_t ShownIndex() const { return CameraMode == 1 ? ActualMulti : Actual; }
  bool SinglePlayer() const;
};

/*
 * Runs the table's view: cameras are listed by their index, CameraMode 0 follows the tracked ball
 * through the camera at Actual and 1 shows the fixed node, and a change of mode asked for by ball
 * counts waits for the change timer. Per frame, Process reads the view button (a short press asks
 * for another camera, a long hold starts the free camera) and ProcessBallMoving picks the mode and
 * the ball to follow. A CameraInterface set as ActiveCamera_ takes over until the next view update
 * clears it. Chosen indices go to the "camera" settings group: entry 0 for Actual, entry 1 for the
 * NG variant's ActualMulti.
 */
#include "rvn/cameras/CameraManager.h"

#include "dmd/DotMatrixDevice.h"
#include "jy/core/Log.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/tilt/NudgeManager.h"
#include "table/Controller.h"
#include "table/physics/Ball.h"
#include "vornix/PermanentStorage.h"
#include "vornix/VXInterface.h"
#include "vornix/stock/Timer.h"

extern Jy::Log vornixLog;

void CameraManager::DescribeType(VXTypeBuilder<CameraManager>& type) {
  using M = CameraManager;
  type.Name("CameraManager");
  type.Property<&M::ActiveCamera_>("ActiveCamera", VX_PROVIDER(VXObjectPVPCameraInterface, nullptr), 3);
  type.Property<&M::Actual>("Actual", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&M::CameraMode>("CameraMode", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&M::EnableFreeCam>("EnableFreeCam", VX_PROVIDER(VXBoolPVP, false), 3);
  // Delay handed to the change timer before a requested mode takes effect.
  type.Property<&M::changeTimeout>("changeTimeout", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&M::FixedCamera>("FixedCamera", VX_PROVIDER(VXStringPVP, "Camera_01"));
  type.Property<&M::SplitScreenFixedCamera>("SplitScreenFixedCamera", VX_PROVIDER(VXStringPVP, "Camera_01"));
  // How long, in game-clock time, the view button must be held before the free camera starts.
  type.Property<&M::ps3_specialView_Threshold>("ps3_specialView_Threshold", VX_PROVIDER(VXFloatPVP, 0.3f));
  type.Property<&M::camDMI>("camDMI", VX_PROVIDER(VXObjectPVPDMInterfaceBase, nullptr));
  type.Slot<&M::OnEnableFreeCam>("EnableFreeCam");
  type.Slot<&M::OngetSplitScreenMode>("getSplitScreenMode");
  type.Slot<&M::OnforceSetMulticam>("forceSetMulticam");
  sSplitScreenMode = type.Signal<bool>("splitScreenMode");
  sSelected = type.Signal<VXUcs2>("selected");
  sDefault = type.Signal<std::int64_t>("default");
  sDisabled = type.Signal<VXVoid>("disabled");
  sEnabled = type.Signal<VXVoid>("enabled");
  sCameraJustPressed = type.Signal<VXVoid>("cameraJustPressed");
  sSpecialViewPressed = type.Signal<VXVoid>("ps3_specialViewPressed");
  sSpecialViewActivated = type.Signal<VXVoid>("ps3_specialViewActivated");
  sSpecialViewDeactivated = type.Signal<VXVoid>("ps3_specialViewDeactivated");
  sChangeNotAllowed = type.Signal<VXVoid>("changeNotAllowed");
  sLaying = type.Signal<VXVoid>("laying");
  sStanding = type.Signal<VXVoid>("standing");
}

// ---------------------------------------------------------------- helpers

bool CameraManager::IsSplitScreen() const {
  const VXTable* table = TableOf(*this);
  return table != nullptr && table->IsSplitScreen();
}

VXCamera* CameraManager::CameraAt(std::int64_t index) const {
  // Unlisted indices and gap slots, padded with null by InitializeCameras, give null.
  return index >= 0 && index < mCameraList.count ? mCameraList[static_cast<std::int32_t>(index)] : nullptr;
}

bool CameraManager::InterfaceBlocks() const {
  // Any mode but kFalse blocks here; IsCameraChangeDisabled counts only kTrue.
  return ActiveCamera_ != nullptr && ActiveCamera_->disableChange != VXCameraDisableModeList::kFalse;
}

void CameraManager::Store(std::int32_t entry, std::int64_t value) {
  // Grows the group to hold the entry; without storage nothing is kept.
  if (mCameraGroup == nullptr) return;
  mCameraGroup->Grow(entry + 1);
  mCameraGroup->values[entry] = BookingValue::Int(value);
}

std::int64_t CameraManager::Stored(std::int32_t entry) const {
  // A group not yet holding the entry falls back to the default camera.
  if (mCameraGroup == nullptr || entry >= mCameraGroup->values.count) return GetDefaultCamera();
  return mCameraGroup->values[entry].AsInt();
}

void CameraManager::CancelChange() {
  if (mChangeTimer != nullptr && mChangeTimer->IsProcessing()) mChangeTimer->Oncancel();
}

// The low bit of the orientation chooses: 0 and 2 are landscape, 1 and 3 are not.
bool CameraManager::Landscape() const { return (controller.activeNode->orientation & 1) == 0; }

void CameraManager::FireOrientation() {
  // Cached so Process fires only when the orientation changes.
  mLaying = Landscape();
  Raise(mLaying ? sLaying : sStanding);
}

void CameraManager::ShowFixed(const VXStr& node, bool immediately) {
  if (TableCameraHost* host = HostOf(*this)) host->SetFixedCameraMode(node.view(), immediately);
}

void CameraManager::ShowSingleBall(const VXCamera& camera, bool immediately) {
  if (TableCameraHost* host = HostOf(*this)) {
    host->SetSingleBallCameraMode(mTrackedBall, camera.centerDummy.view(), camera.bottomLimitDummy.view(),
                                  camera.topLimitDummy.view(), camera.bottomCamera.view(),
                                  camera.topCamera.view(), immediately);
  }
}

void CameraManager::FireSelected(const VXCamera& camera) {
  VXUcs2 name;
  if (VXInterface* framework = VXInterface::m_Instance) {
    // English unless both the engine's localization flag and the framework's localization are on;
    // the string is looked up by the manager's name and the camera name.
    const bool english = !(GetEngine()->GetLocalizationFlag() && framework->IsLocalizationEnabled());
    name = framework->GetString(GetName().view(), camera.cameraName.view(), english);
  } else {
    name.Set(camera.cameraName.data, static_cast<std::uint32_t>(camera.cameraName.length));
  }
  Raise(sSelected, name);
}

// ---------------------------------------------------------------- life cycle

void CameraManager::Initialize() {
  VXTable* table = TableOf(*this);
  if (table != nullptr) table->SetCameraHandler(this);
  Actual = GetDefaultCamera();
  Jy::String name;
  name.format("CameraManager(%n).changeTimer", GetName().view());
  mChangeTimer = static_cast<Timer*>(GetEngine()->AddObject(
      Jy::PureString("Timer"), VXStr(),
      GetEngine()->Allocate(name.data, static_cast<std::uint32_t>(name.length)), true));
  mCameraGroup = table != nullptr ? &table->GetPermanentStorage().GetSettings(VXStr::Ref("camera")) : nullptr;
  // Entry 0 is written with the default camera, so the Reset that PostInitialize runs starts from
  // it.
  Store(0, Actual);
  mLaying = Landscape();
  // All cameras are listed here, whatever their multiball flag.
  InitializeCameras(true);
  mTrackedBall = 0;
}

void CameraManager::PostInitialize() { Reset(); }

void CameraManager::Reset() {
  const std::int64_t stored = Stored(0);
  Actual = stored < 0 ? GetDefaultCamera() : stored;
  if (mChangeTimer != nullptr) mChangeTimer->Reset();
  CameraMode = 0;
  mPendingMode = 0;
  // mStarted is false only while EnableChange runs, so a Select during it stores the index without
  // showing it.
  mStarted = false;
  EnableChange();
  mStarted = true;
  mViewButtonHeld = false;
  mViewPressTime = 0.0f;
  mFreeCameraActive = false;
  ActiveCamera_ = nullptr;
  UpdateCamera(false);
  // Free camera is allowed again on every reset, whatever the script last set.
  EnableFreeCam = true;
  if (TableCameraHost* host = HostOf(*this)) host->SetPipOff();
  FireOrientation();
}

void CameraManager::Start() { Raise(sDefault, Actual); }

bool CameraManager::PostLoad() {
  FireOrientation();
  // A hot-seat swap blends; a real load jumps.
  VXTable* table = TableOf(*this);
  const bool immediately = !(table != nullptr && table->CheckUserFlag(VXStr::Ref("HotseatSaveMode")));
  // In mode 1 the fixed view wins over an interface camera.
  if (CameraMode != 1 && ActiveCamera_ != nullptr) {
    ActiveCamera_->Activate(immediately);
  } else {
    UpdateCamera(immediately);
  }
  return false;
}

// Rebuilds the list from every object of type Camera: each listed camera gets this manager so its
// activation can Select it, a camera outside 0..kMaxCameraIndex is warned about and skipped, and a
// later camera with a used index replaces the earlier. Example: indices 0 and 3 give [c0, null,
// null, c3].
void CameraManager::InitializeCameras(bool all) {
  mCameraList.removeAll();
  VXTypeManager::VXMultiMapIterator cameras = GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("Camera"));
  VXTarget* object = nullptr;
  while (cameras.GetNext(object)) {
    VXCamera* camera = static_cast<VXCamera*>(object);
    if (!all && !camera->IsMultiBallAsked()) continue;
    if (camera->index < 0 || camera->index > kMaxCameraIndex) {
      JY_LOG(vornixLog, Jy::logWarning, "%n: camera %n has index %n, outside 0..255; not listed",
             GetName().view(), camera->GetName().view(), camera->index);
      continue;
    }
    camera->manager = this;
    const auto slot = static_cast<std::int32_t>(camera->index);
    while (mCameraList.count <= slot) mCameraList.add(nullptr);
    mCameraList[slot] = camera;
  }
}

// ---------------------------------------------------------------- per frame

bool CameraManager::Process() {
  // Example: with a threshold of 0.3, a press at 10.0 still held at 10.35 starts the free camera;
  // released at 10.2 it counts as a short press.
  const Controller::Node& input = *controller.activeNode;
  if (Landscape() != mLaying) FireOrientation();
  const float now = GetEngine()->GetGameClock();
  if (input.viewHeld != 0) {
    if (!mViewButtonHeld) {
      Raise(sSpecialViewPressed);
      mViewButtonHeld = true;
      mViewPressTime = now;
      mFreeCameraActive = false;
    } else if (now >= mViewPressTime + ps3_specialView_Threshold && !mFreeCameraActive && EnableFreeCam) {
      mFreeCameraActive = true;
      Raise(sSpecialViewActivated);
    }
  } else if (mViewButtonHeld) {
    mViewButtonHeld = false;
    if (mFreeCameraActive) {
      StopFreeCamera();
    } else {
      const VXTable* table = TableOf(*this);
      // A display placed by the script (mode 3) is no open menu.
      if (table == nullptr || !table->IsOperatorMenuMode()) {
        // An interface camera with any mode but kFalse turns a short press into changeNotAllowed.
        if (ActiveCamera_ == nullptr || ActiveCamera_->disableChange == VXCameraDisableModeList::kFalse) {
          HandleViewButtonJustPressed();
        } else {
          Raise(sChangeNotAllowed);
        }
      }
    }
  }
  // Returns true unless the free camera is on; only then is the dot-matrix display redrawn here.
  if (!mFreeCameraActive) return true;
  // Without a display interface the display keeps what it shows.
  if (camDMI != nullptr) {
    VXTable* table = TableOf(*this);
    camDMI->ProcessDMI();
    // Present buffer 0 is cleared before each redraw.
    if (table != nullptr && table->GetDevice() != nullptr) table->GetDevice()->clearPresentBuffer(0);
    camDMI->Display(table != nullptr ? table->GetDotMatrix() : nullptr);
  }
  return false;
}

void CameraManager::ProcessBallMoving() {
  VXTable* table = TableOf(*this);
  // An elapsed timer applies the pending mode and tells the ball tracker whether multiball began
  // or ended.
  if (mChangeTimer != nullptr && mChangeTimer->alarmed) {
    CameraMode = mPendingMode;
    if (table != nullptr) {
      if (CameraMode == 1) {
        table->GetBallTracker().OnMultiballStarted();
      } else {
        table->GetBallTracker().OnMultiballFinished(mTrackedBall);
      }
    }
    UpdateCamera(false);
  }
  auto* balls =
      static_cast<BallManager*>(GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("BallManager")));
  if (balls == nullptr || table == nullptr) return;
  const std::int32_t n = balls->BallsInGame();
  const std::int32_t b = balls->BalloutAt;
  // The single-ball case is n == b + 1, or one ball before any ballout; it requests mode 0 and
  // picks a ball to follow. Otherwise: n == b gives 0, n > 1 gives 1, else 0 if b is -1 or n is 0,
  // 1 if not. Example: n 3, b 0 gives 1; n 1, b 2 gives 1; n 0, b 1 gives 0.
  if (!(n == b + 1 || (n == 1 && b == -1))) {
    if (n == b) {
      RequestMode(0);
    } else if (n > 1) {
      RequestMode(1);
    } else {
      RequestMode(b == -1 || n == 0 ? 0 : 1);
    }
    return;
  }
  RequestMode(0);
  // A ball the stuck-ball barrier holds in a legal resting place is not
  // followed.
  const TableStickBarrier* barrier = table->GetStickBarrier();
  const std::uint32_t held = barrier != nullptr ? barrier->GetLegalMask() : 0u;
  // The last moving free ball in slot order wins, else the current one stays; the mask tests bit i
  // & 31, so slots 32 apart share a bit.
  std::int32_t candidate = mTrackedBall;
  for (std::int32_t i = 0; i < table->GetBallCount(); ++i) {
    const VXBall* ball = table->GetBall(i);
    if (ball == nullptr || ball->Captured) continue;
    if (((held >> (i & 31)) & 1u) != 0) continue;
    const Physics::Ball* physics = ball->GetPhysicsBall();
    if (physics == nullptr || !physics->physicsOn) continue;
    const Jy::Vector3_float& v = physics->velocity;
    // Squared speeds are compared, so no square root is needed.
    if (v.x * v.x + v.y * v.y + v.z * v.z < kMovingSpeed * kMovingSpeed) continue;
    candidate = i;
  }
  // The followed ball changes only while no interface camera is active.
  if (candidate != mTrackedBall && ActiveCamera_ == nullptr) {
    mTrackedBall = candidate;
    table->GetBallTracker().OnActiveBallChanged(table->GetBall(candidate));
    UpdateCamera(false);
  }
}

void CameraManager::RequestMode(std::int32_t mode) {
  // Asking for the current mode cancels a pending change; asking for the other starts the timer
  // only if idle, so a running countdown keeps its target. Example: in mode 0, asking 1 starts it;
  // asking 0 before it fires cancels it. Without a timer the mode never changes here.
  const bool running = mChangeTimer != nullptr && mChangeTimer->IsProcessing();
  if (mode == CameraMode) {
    if (running) {
      mChangeTimer->Oncancel();
      mPendingMode = mode;
    }
    return;
  }
  if (running || mChangeTimer == nullptr) return;
  mPendingMode = mode;
  mChangeTimer->OnsetAlarmDelta(changeTimeout);
}

// ---------------------------------------------------------------- views

void CameraManager::UpdateCamera(bool immediately) {
  // Every update ends with any interface camera deactivated and cleared; in mode 0 a blocking
  // interface leaves the view as it is.
  if (IsSplitScreen()) {
    ShowFixed(SplitScreenFixedCamera, immediately);
  } else if (CameraMode == 1) {
    ShowFixed(FixedCamera, immediately);
  } else if (CameraMode == 0 && !InterfaceBlocks()) {
    if (const VXCamera* camera = CameraAt(Actual)) ShowSingleBall(*camera, immediately);
  }
  if (ActiveCamera_ != nullptr) ActiveCamera_->Raise(CameraInterface::sDeactivated);
  ActiveCamera_ = nullptr;
}

void CameraManager::Select(std::uint32_t index) {
  // The index is stored even when the view is not changed.
  Actual = index;
  Store(0, index);
  if (!mStarted || InterfaceBlocks()) return;
  if (const VXCamera* camera = CameraAt(Actual)) FireSelected(*camera);
  UpdateCamera(false);
}

void CameraManager::HandleViewButtonJustPressed() {
  // In mode 1 a press is refused.
  Raise(CameraMode != 0 ? sChangeNotAllowed : sCameraJustPressed);
}

void CameraManager::ActiveCamera(CameraInterface* interface) {
  // Hands the view to the interface: the previous one is deactivated, the new one activated, and
  // disabled is raised even for null.
  if (ActiveCamera_ != nullptr) ActiveCamera_->Raise(CameraInterface::sDeactivated);
  ActiveCamera_ = interface;
  if (interface != nullptr) interface->Raise(CameraInterface::sActivated);
  Raise(sDisabled);
}

void CameraManager::EnableChange() {
  if (ActiveCamera_ != nullptr) ActiveCamera_->Raise(CameraInterface::sDeactivated);
  ActiveCamera_ = nullptr;
  Raise(sEnabled);
}

void CameraManager::StopFreeCamera() {
  mFreeCameraActive = false;
  mViewButtonHeld = false;
  Raise(sSpecialViewDeactivated);
  // Ending the free camera also calls the nudge manager's OnTemporaryDisable, then restores the
  // interface camera or the manager's view.
  if (auto* nudge = static_cast<NudgeManager*>(
          GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("NudgeManager")))) {
    nudge->OnTemporaryDisable();
  }
  if (ActiveCamera_ != nullptr) {
    ActiveCamera_->Activate(false);
  } else {
    UpdateCamera(false);
  }
}

void CameraManager::OnSplitScreenModeChanged() {
  if (ActiveCamera_ != nullptr) {
    // Blends are skipped when split screen changes.
    ActiveCamera_->Activate(true);
  } else {
    UpdateCamera(true);
  }
}

bool CameraManager::IsCameraChangeDisabled() const {
  // Split screen always disables changes.
  if (IsSplitScreen()) return true;
  return ActiveCamera_ != nullptr && ActiveCamera_->disableChange == VXCameraDisableModeList::kTrue;
}

VXCamera* CameraManager::GetActiveVXCamera() const { return CameraAt(Actual); }

// ---------------------------------------------------------------- slots

void CameraManager::OnEnableFreeCam(const bool& enable) {
  // Ignored while the free camera is on.
  if (!mFreeCameraActive) EnableFreeCam = enable;
}

void CameraManager::OngetSplitScreenMode() { Raise(sSplitScreenMode, IsSplitScreen()); }

void CameraManager::OnforceSetMulticam() {
  // Unlike the timer path, the ball tracker is not told of the mode change.
  CancelChange();
  CameraMode = 1;
  UpdateCamera(false);
}

// ---------------------------------------------------------------- NG

void CameraManagerNG::DescribeType(VXTypeBuilder<CameraManagerNG>& type) {
  using M = CameraManagerNG;
  type.Name("CameraManagerNG");
  type.Property<&M::ActualMulti>("ActualMulti", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Slot<&M::OnupdateCamera>("updateCamera");
  type.Slot<&M::OnsetDefaulSingleCameraIndex>("setDefaulSingleCameraIndex");
  type.Slot<&M::OnsetDefaultMultiCam>("setDefaultMultiCam");
  type.Slot<&M::OnsetSplitScreenFxdCamera>("setSplitScreenFxdCamera_ULRTRAHACK");
  type.Slot<&M::OnreInitializeCameras>("reInitializeCameras");
  sCameraJustPressedMultiball = type.Signal<VXVoid>("cameraJustPressedMultiball");
  sDefaultMulti = type.Signal<std::int64_t>("defaultMulti");
  sSingleCameraSelected = type.Signal<std::int64_t>("singleCameraSelected");
  sSplitScreenCameraSelected = type.Signal<VXVoid>("splitScreenCameraSelected");
  sMultiCameraSelected = type.Signal<std::int64_t>("multiCameraSelected");
}

bool CameraManagerNG::SinglePlayer() const {
  const VXTable* table = TableOf(*this);
  // No running table counts as a single player.
  return table == nullptr || table->GetNumberOfPlayers() <= 1;
}

void CameraManagerNG::Initialize() {
  CameraManager::Initialize();
  // Entry 1 gets the property's value at start.
  Store(1, ActualMulti);
}

void CameraManagerNG::Reset() {
  // Read before the base Reset updates the view.
  ActualMulti = Stored(1);
  CameraManager::Reset();
}

bool CameraManagerNG::PostLoad() {
  Raise(sDefaultMulti, ActualMulti);
  return CameraManager::PostLoad();
}

void CameraManagerNG::Start() {
  Raise(sDefaultMulti, ActualMulti);
  CameraManager::Start();
}

void CameraManagerNG::OnsetDefaultMultiCam(const std::int64_t& index) {
  ActualMulti = static_cast<std::int32_t>(index);
  Raise(sDefaultMulti, ActualMulti);
  // Only a single-player game stores the choice.
  if (SinglePlayer()) Store(1, ActualMulti);
}

void CameraManagerNG::OnsetSplitScreenFxdCamera(const VXUcs2& node) {
  Jy::String text;
  text.format("%n", node);
  // The node name is copied into an engine string and shown at once, even outside split screen.
  SplitScreenFixedCamera = GetEngine()->Allocate(text.data, static_cast<std::uint32_t>(text.length));
  ShowFixed(SplitScreenFixedCamera, false);
}

void CameraManagerNG::Select(std::uint32_t index) {
  // Example: in mode 1, multiball camera 5 sets only ActualMulti and shows 5, while non-multiball
  // camera 2 sets both indices; in mode 0 Actual always takes the index, and a multiball camera
  // sets ActualMulti too.
  const VXCamera* chosen = CameraAt(index);
  const bool multiball = chosen != nullptr && chosen->MultiballCamera;
  if (CameraMode == 1 || multiball) OnsetDefaultMultiCam(index);
  std::int64_t used = ActualMulti;
  if (CameraMode == 0 || !multiball) {
    Actual = index;
    if (SinglePlayer()) Store(0, Actual);
    used = Actual;
  }
  if (!mStarted || InterfaceBlocks()) return;
  if (const VXCamera* camera = CameraAt(used)) FireSelected(*camera);
  UpdateCamera(false);
}

void CameraManagerNG::HandleViewButtonJustPressed() {
  Raise(CameraMode != 0 ? sCameraJustPressedMultiball : sCameraJustPressed);
}

void CameraManagerNG::UpdateCamera(bool immediately) {
  if (IsSplitScreen()) {
    ShowFixed(SplitScreenFixedCamera, immediately);
    Raise(sSplitScreenCameraSelected);
    // Split screen clears the interface camera without raising deactivated.
    ActiveCamera_ = nullptr;
    return;
  }
  const std::int64_t k = ShownIndex();
  // A slot without a camera leaves the view as it is.
  if (const VXCamera* camera = CameraAt(k)) {
    // From engine version 3, a multiball camera shows its topCamera node as a fixed view.
    if (GetEngine()->GetEngineVersion() >= 3 && camera->MultiballCamera) {
      ShowFixed(camera->topCamera, immediately);
    } else {
      ShowSingleBall(*camera, immediately);
    }
  }
  if (ActiveCamera_ != nullptr) ActiveCamera_->Raise(CameraInterface::sDeactivated);
  Raise(CameraMode != 0 ? sMultiCameraSelected : sSingleCameraSelected, k);
  ActiveCamera_ = nullptr;
}

VXCamera* CameraManagerNG::GetActiveVXCamera() const {
  // No camera is active in split screen.
  return IsSplitScreen() ? nullptr : CameraAt(ShownIndex());
}

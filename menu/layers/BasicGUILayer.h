#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/GUILayer.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/scene/Scene.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/LOMRenderCamera.h"

namespace GUI {
struct sButtonEventData;
struct sTouchEventData;
struct sGestureData;
}  // namespace GUI

class cBasicGUILayer;

// Descriptors of a static library are linked only when something refers to
// their object file: whoever builds layers by class name calls this, so that
// the basic layer and the handlers of this folder are always registered.
void EnsureMenuLayerClassesLinked();

// The logic of a basic GUI layer, made by class name from the layer's
// "HandlerClass". The layer asks it at every step; each phase of
// activation and deactivation lasts until the matching question answers
// true, so a handler can play in and out animations. The base answers
// every question true at once.
class cBasicGUILayerHandler {
  RTI_DECLARE_ROOT_CLASS(cBasicGUILayerHandler)

 public:
  cBasicGUILayerHandler() = default;
  virtual ~cBasicGUILayerHandler() = default;
  cBasicGUILayerHandler(const cBasicGUILayerHandler&) = delete;
  cBasicGUILayerHandler& operator=(const cBasicGUILayerHandler&) = delete;

  virtual void CreateComponents(GUI::cGUIComponentGroup& group, Jy::SharedPointer<cGUIJYMovie> movie) {
    (void)group;
    (void)movie;
  }
  // Registers every component of the group that takes touches, in order.
  virtual void AddTouchableComponents(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touch);
  virtual void PostInitialize() {}
  virtual void SetupNodes(Jy::SharedPointer<cGUIJYMovie> movie) { (void)movie; }
  virtual void Destroy() {}
  virtual void SetParam(const Jy::PureString& param) { (void)param; }
  virtual void SetParam(std::int32_t param) { (void)param; }
  virtual void Activate() {}
  virtual bool OnPreActivate(float dt) {
    (void)dt;
    return true;
  }
  virtual void StartActivation() {}
  virtual void InvertDeactivation() {}
  virtual bool OnActivate(float dt) {
    (void)dt;
    return true;
  }
  virtual void Activated() {}
  virtual void Update(float dt) { (void)dt; }
  virtual void MoviePostProcess() {}
  virtual void Deactivate() {}
  virtual bool OnDeactivate(float dt) {
    (void)dt;
    return true;
  }
  virtual void InvertActivation() {}
  virtual void Deactivated() {}
  virtual bool OnButtonEvent(GUI::sButtonEventData& event) {
    (void)event;
    return false;
  }
  virtual bool OnTouchEvent(GUI::sTouchEventData& event) {
    (void)event;
    return false;
  }
  virtual void OnGestureEvent(GUI::sGestureData& gesture) { (void)gesture; }
  virtual void OnComponentEvent(std::int32_t event, std::int32_t componentId) {
    (void)event;
    (void)componentId;
  }
  virtual void OnResolutionChanged() {}

  cBasicGUILayer* GetOwner() const { return mOwner; }

 private:
  cBasicGUILayer* mOwner = nullptr;
  friend class cBasicGUILayer;
};

// The game's plain GUI layer: one movie tree in a scene of its own (a
// landscape and a portrait movie switched by the interface orientation), a
// component group with a touch dispatcher, and a handler that decides
// everything. It draws in the menu host's primary-display pass.
//
//   Demo = {
//     Class = cBasicGUILayer  Priority = 10
//     HandlerClass = cMyHandler
//     LandscapeMovie = "my_menu.cfg"  PortraitMovie = "my_menu_p.cfg"
//   }
//
// States: 0 inactive, 1 waiting to activate, 2 activating, 3 active (the
// only state that takes input), 4 deactivating, 5 deactivating for an
// orientation change, 6 ready for the orientation change. Main thread only.
class cBasicGUILayer : public GUI::cGUILayer {
  RTI_DECLARE_LAYER_CLASS(cBasicGUILayer)

 public:
  enum eState : std::int32_t {
    kInactive = 0,
    kWaiting = 1,
    kActivating = 2,
    kActive = 3,
    kDeactivating = 4,
    kDeactivatingForRotation = 5,
    kReadyForRotation = 6,
  };
  // The render camera's fit of the layer's scene camera.
  static constexpr std::int8_t kCameraFit = cLOMRenderCamera::kFitAcrossOrientation;

  cBasicGUILayer();
  ~cBasicGUILayer() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(float dt) override;
  void PreRender() override;
  void Render() override;
  bool IsActive() const override { return mState != kInactive; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override {
    return mState == kWaiting || mState == kReadyForRotation;
  }
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(std::int32_t orientation) override;
  void OnResolutionChanged() override;
  // Draws only in the pass that draws the primary display while the menu is
  // on it (both 0x04 and 0x80 set), before the post effect (0x800 clear).
  virtual void Render(std::int32_t flags);
  virtual void OnComponentEvent(std::int32_t event, std::int32_t componentId);
  virtual void SetRenderCamera(std::int32_t orientation);

  void Activate();
  void Activate(std::int32_t param);
  void Deactivate(std::int32_t unused);
  void Deactivated(bool notify);
  // Bound to the current movie's root while it is shown; empty otherwise.
  cGUIJYMovieNodeOwner GetMovieRoot() const;
  // Makes the orientation's movie current; true when it replaced the last.
  bool SetupBackgroundMovie();
  // Run when activation begins: the orientation's movie, shown, and the
  // camera fitted to it.
  void ChangeBackgroundOrientation();

  // Properties. A handler class that names no handler is a fatal stop
  // naming the layer and the class: every later step calls the handler.
  void SetHandlerClass(const Jy::PureString& name);
  void SetLandscapeMovie(const Jy::PureString& name);
  void SetPortraitMovie(const Jy::PureString& name);
  void SetBackgroundMovie(const Jy::PureString& name);

  // The id of the first component holding the focus, or -1.
  std::int32_t GetFocusedComponentId() const;
  std::int32_t GetState() const { return mState; }
  std::int32_t GetOrientation() const { return mOrientation; }
  cBasicGUILayerHandler* GetHandler() const { return mHandler; }
  GUI::cGUIComponentGroup& GetComponentGroup() { return mComponents; }
  GUI::cGUITouchHandler& GetTouchHandler() { return mTouch; }
  const Jy::SharedPointer<cGUIJYMovie>& GetCurrentMovie() const { return mMovie; }
  const Jy::SharedPointer<cGUIJYMovie>& GetLandscapeMovie() const { return mLandscape; }
  const Jy::SharedPointer<cGUIJYMovie>& GetPortraitMovie() const { return mPortrait; }
  Jy::Fp::Scene& GetScene() { return mScene; }
  const Jy::Fp::Camera* GetCameraInUse() const { return mCamera; }
  cLOMGUIFlaggedRenderableLayerInterface& GetFlaggedInterface() { return mFlagged; }

  bool mSupportOrientationChange = true;
  bool mClearDepthBuffer = false;

 protected:
  // A handler the derived layer holds itself (not deleted here); a later
  // "HandlerClass" replaces it with one of its own.
  void SetEmbeddedHandler(cBasicGUILayerHandler* handler);
  void SetState(std::int32_t state) { mState = state; }
  void UpdateInput(float dt);
  // The render camera from that scene camera (none: no camera).
  void SetRenderCameraFrom(const Jy::Fp::Camera* source, std::int32_t orientation);
  // A layer class with a handler of its own takes it here (owned from now
  // on), without the class registry.
  void SetHandler(cBasicGUILayerHandler* handler);

 private:
  static cObjectPtr FlaggedInterfaceOf(cObjectPtr object);
  void ComponentCallback(std::int32_t event, std::int32_t componentId) {
    OnComponentEvent(event, componentId);
  }
  void HideMovie();

  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
  Jy::SharedPointer<cGUIJYMovie> mMovie;
  GUI::cGUIComponentGroup mComponents;
  GUI::cGUITouchHandler mTouch;
  Jy::Fp::Scene mScene;
  Jy::Fp::Camera* mCamera = nullptr;
  cLOMRenderCamera mRenderCamera;
  std::int32_t mOrientation = 0;
  std::int32_t mState = kInactive;
  tLOMGUIFlaggedRenderableLayerInterface<cBasicGUILayer> mFlagged;
  cBasicGUILayerHandler* mHandler = nullptr;
  bool mOwnsHandler = true;
};

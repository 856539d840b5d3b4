#pragma once

#include <cstdint>

#include "gui/GUILayer.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"

namespace Jy {
class LoadRepository;
class UploadRepository;
namespace Fp {
class Scene;
}  // namespace Fp
}  // namespace Jy

class cGraphicsLib;

namespace GUI {

class cGUIScreen;
class cGUIScreenCollection;
class cGUIScreenCollectionNavigationInterface;

// The logic of one menu screen. The screen calls it at every step of its
// life; each phase of activation and deactivation lasts until the matching
// operation answers true.
class cGUIScreenHandler {
  RTI_DECLARE_ROOT_CLASS(cGUIScreenHandler)

 public:
  cGUIScreenHandler() = default;
  virtual ~cGUIScreenHandler() = default;
  cGUIScreenHandler(const cGUIScreenHandler&) = delete;
  cGUIScreenHandler& operator=(const cGUIScreenHandler&) = delete;

  virtual void OnInitialize(Jy::LoadRepository& repository) { (void)repository; }
  virtual void OnUpload(Jy::UploadRepository& repository) { (void)repository; }
  virtual void OnPostInitialize() {}
  // The parameters come unchanged from whoever navigated.
  virtual void Activate(std::int32_t param) { (void)param; }
  virtual bool OnPreActivate(float dt) {
    (void)dt;
    return true;
  }
  virtual void StartActivation() {}
  virtual bool OnActivate(float dt) {
    (void)dt;
    return true;
  }
  virtual void OnUpdate(float dt) { (void)dt; }
  virtual void Deactivate(std::int32_t param) { (void)param; }
  // Done once no component of the screen still processes.
  virtual bool OnDeactivate(float dt);
  virtual void Deactivated() {}
  virtual void OnComponentEvent(std::int32_t event, std::int32_t componentId) {
    (void)event;
    (void)componentId;
  }
  virtual bool OnButtonEvent(sButtonEventData& event) {
    (void)event;
    return false;
  }
  virtual bool OnTouchEvent(sTouchEventData& event) {
    (void)event;
    return false;
  }
  virtual void OnGestureEvent(sGestureData& gesture) { (void)gesture; }
  virtual void OnPreRender() {}
  virtual void OnRender() {}

  // The group binds its event callback to this.
  void ComponentCallback(std::int32_t event, std::int32_t componentId) {
    OnComponentEvent(event, componentId);
  }

  cGUIScreen* GetScreen() const { return mScreen; }
  cGUIComponentGroup* GetComponentGroup() const { return mComponents; }
  cGUINavigationLayout* GetNavigationLayout() const { return mNavigation; }
  cGUITouchHandler* GetTouchHandler() const { return mTouch; }
  cGUIScreenCollection* GetCollection() const { return mCollection; }

 protected:
  cGUIScreen* mScreen = nullptr;
  cGUIComponentGroup* mComponents = nullptr;
  cGUINavigationLayout* mNavigation = nullptr;
  cGUITouchHandler* mTouch = nullptr;
  cGUIScreenCollection* mCollection = nullptr;

  friend class cGUIScreen;
};

// One screen of a collection: a movie, the components bound to its nodes,
// a focus graph, a touch dispatcher and the handler that is its logic.
class cGUIScreen : public cGUIJYMovieNodeOwner {
 public:
  enum eState : std::uint8_t {
    kInactive = 0,
    kPreActivation = 1,
    kActivation = 2,
    kDeactivation = 3,
    kActive = 4,
  };
  static constexpr std::int32_t kNameCapacity = 32;
  // How the player has been reaching the screen, which decides whether a
  // keyboard focus is shown: nothing yet, touches, pad buttons, keys (the
  // keyboard handlers), or a television (the focus always shown).
  enum eInputMode : std::uint8_t {
    kInputNone = 0,
    kInputTouch = 1,
    kInputButtons = 2,
    kInputKeys = 3,
    kInputTelevision = 4,
  };

  // Takes the handler over. The movie is made from its name now and loaded
  // by Initialize.
  cGUIScreen(cGUIScreenHandler* handler, const Jy::PureString& name, const Jy::PureString& movieName,
             cGUIScreenCollection* collection);
  ~cGUIScreen() override;
  cGUIScreen(const cGUIScreen&) = delete;
  cGUIScreen& operator=(const cGUIScreen&) = delete;

  virtual void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library, Jy::Fp::Scene* scene);
  virtual void Upload(Jy::UploadRepository& repository);
  virtual void PostInitialize();
  virtual void Activate(std::uint32_t param);
  virtual void Deactivate(std::uint32_t param);
  virtual void Deactivated();
  virtual void Update(float dt);
  // Events reach the handler only while the screen is active.
  virtual bool OnButtonEvent(sButtonEventData& event);
  virtual bool OnTouchEvent(sTouchEventData& event);
  virtual void OnGestureEvent(sGestureData& gesture);
  virtual void PreRender();
  virtual void Render();
  virtual bool IsActive() const { return mActive; }

  // Registers the touch member of every component that has one, in group
  // order; `clear` empties the dispatcher first.
  void AutoRegisterTouchableComponents(bool clear);
  // The id of the component whose focus node the graph focuses, or -1.
  std::int32_t GetFocusedComponentId();

  // What the GUI last noted at the activation, then the screen's own
  // events; always kInputTelevision on a television.
  std::uint8_t GetInputMode() const { return mInputMode; }
  // Also noted GUI-wide, for the next screen; a television stays one.
  void SetInputMode(std::uint8_t mode);

  eState GetState() const { return mState; }
  Jy::PureString GetName() const { return mName.view(); }
  cGUIScreenHandler* GetHandler() const { return mHandler; }
  cGUIComponentGroup& GetComponentGroup() { return mComponents; }
  cGUINavigationLayout& GetNavigationLayout() { return mNavigation; }
  cGUITouchHandler& GetTouchHandler() { return mTouch; }
  cGUIScreenCollection* GetCollection() const { return mCollection; }

  // Read by the overlay navigator: an Independent screen replaces what lies
  // beneath it; one that is not is an overlay.
  bool mIndependent = true;
  bool mPlayBackgroundAnim = true;

 private:
  void HideMovie();

  cGUIComponentGroup mComponents;
  cGUINavigationLayout mNavigation;
  cGUITouchHandler mTouch;
  cGUIScreenHandler* mHandler;
  cGUIScreenCollection* mCollection;
  Jy::EmbeddedString<kNameCapacity> mName;
  eState mState = kInactive;
  std::uint8_t mInputMode = kInputNone;
  bool mActive = false;
  // Counts Activate calls: tells a restart from within StartActivation.
  std::uint32_t mActivations = 0;
};

// What the game's screen layer does with the menu background animation
// when a screen becomes current.
class cGUIBackgroundAnimationHandler {
 public:
  virtual ~cGUIBackgroundAnimationHandler() = default;
  virtual void UpdateBackgroundAnimation(bool play) = 0;
};

// A layer of named screens showing one current screen at a time, with the
// stack of screens navigated through. Its navigator decides every change.
class cGUIScreenCollection : public cGUILayer {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIScreenCollection)

 public:
  cGUIScreenCollection();
  ~cGUIScreenCollection() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository& repository) override;
  void PostInitialize() override;
  void Process(float dt) override;
  void PreRender() override;
  void Render() override;
  bool IsActive() const override { return mCurrent != nullptr || mActiveScreens.count > 0; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(sButtonEventData& event) override;
  bool OnTouchEvent(sTouchEventData& event) override;
  void OnGestureEvent(sGestureData& gesture) override;

  // To the navigator's entry point with a deactivation parameter of 0.
  virtual void Activate(const Jy::PureString& name, std::uint32_t param);
  // The current screen starts deactivating among the other active screens.
  virtual void Deactivate(std::uint32_t param);
  virtual void Deactivated();
  virtual void ActivateLastScreenStack(const Jy::PureString& name, std::uint32_t param);

  void NavToEntryPoint(const Jy::PureString& name, std::uint32_t activation, std::uint32_t deactivation);
  void NavForward(const Jy::PureString& name, std::uint32_t activation, std::uint32_t deactivation);
  void NavBack(std::uint32_t count, std::uint32_t activation, std::uint32_t deactivation);
  void NavBackToEntryPoint(std::uint32_t activation, std::uint32_t deactivation);

  std::int32_t FindScreenByName(const Jy::PureString& name) const;
  cGUIScreen* GetScreenByName(const Jy::PureString& name) const;
  void RemoveFromActiveList(cGUIScreen* screen);
  std::int32_t GetOrientation() const;
  std::int32_t GetActiveScreenNum() const { return mActiveScreens.count + (mCurrent != nullptr ? 1 : 0); }

  // Installs a navigator (set to this collection) and releases the last.
  void SetNavigator(const Jy::SharedPointer<cGUIScreenCollectionNavigationInterface>& navigator);
  cGUIScreenCollectionNavigationInterface* GetNavigator() const { return mNavigator.get(); }
  // The scene the collection draws in (its camera shows the screens); null
  // before it is initialised.
  Jy::Fp::Scene* GetScene() const { return mScene; }
  // The game's screen layer offers one; null by default.
  virtual cGUIBackgroundAnimationHandler* GetBackgroundAnimationHandler() { return nullptr; }

  // Owned; filled by the concrete collection.
  Jy::DynamicArray<cGUIScreen*> mScreens;
  // Bottom first: the bottom is the entry point.
  Jy::DynamicArray<cGUIScreen*> mStack;
  // Oldest first.
  Jy::DynamicArray<cGUIScreen*> mHistory;
  cGUIScreen* mCurrent = nullptr;
  // Not current but still active: deactivating, or visible beneath.
  Jy::DynamicArray<cGUIScreen*> mActiveScreens;
  // Its camera turns touches into rays.
  Jy::Fp::Scene* mScene = nullptr;

 private:
  Jy::SharedPointer<cGUIScreenCollectionNavigationInterface> mNavigator;
};

}  // namespace GUI

#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "gui/screens/GUIScreen.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/widgets/ButtonSet.h"

namespace Jy {
class ConfigNode;
class LoadRepository;
}  // namespace Jy
namespace GUI {
class cGUIComponentGroup;
class cGUIScreen;
class cGUITouchHandler;
struct sButtonEventData;
struct sGestureData;
struct sTouchEventData;
}  // namespace GUI

class cConfigSerializer;
class cDelayedActivationScreen;
class cDynamicTextComponent;
class cGraphicsLib;
class cGUIJYMovie;
class cLOMScreenLayer;

// A screen layer's chrome and screen factory: it turns the screen entries of
// the layer's config into screens and owns what is drawn around them. The
// layer creates it from its "Handler" property, deletes it with itself and
// takes it through its life cycle; these base steps do nothing and take no
// event.
class cLOMScreenLayerHandler {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMScreenLayerHandler)

 public:
  cLOMScreenLayerHandler() = default;
  virtual ~cLOMScreenLayerHandler() = default;
  cLOMScreenLayerHandler(const cLOMScreenLayerHandler&) = delete;
  cLOMScreenLayerHandler& operator=(const cLOMScreenLayerHandler&) = delete;

  virtual void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
    (void)repository;
    (void)library;
  }
  virtual void PostInitialize() {}
  virtual void Activate(std::uint32_t flags) { (void)flags; }
  virtual void Deactivate(std::uint32_t flags) { (void)flags; }
  virtual void Deactivated() {}
  virtual void Destroy() {}
  virtual void Update(float dt) { (void)dt; }
  virtual bool OnButtonEvent(GUI::sButtonEventData& event) {
    (void)event;
    return false;
  }
  virtual bool OnTouchEvent(GUI::sTouchEventData& event) {
    (void)event;
    return false;
  }
  virtual void OnGestureEvent(GUI::sGestureData& gesture) { (void)gesture; }
  // The layer's background movie, again after every change of it.
  virtual void SetMovie(cGUIJYMovie* movie) { (void)movie; }
  // One screen of the layer's config (a structure node); the handler adds it
  // to the layer (cLOMScreenLayer::AddScreen).
  virtual void CreateScreen(const Jy::ConfigNode& node, cConfigSerializer* serializer) = 0;
  virtual void SetResolution() {}

  // The layer, with its chrome component group and touch handler.
  void SetLayer(cLOMScreenLayer* layer);
  cLOMScreenLayer* GetLayer() const { return mLayer; }

 protected:
  cLOMScreenLayer* mLayer = nullptr;
  GUI::cGUIComponentGroup* mComponents = nullptr;
  GUI::cGUITouchHandler* mTouch = nullptr;
};

// The chrome family's shared base: screens made from the entries' "Handler"
// (an inline structure, a ".cfg" file of the GUI config folder, or a class
// name) and "Movie" ("MovieP" the portrait movie of a layer that turns).
class cPSScreenLayerHandler : public cLOMScreenLayerHandler {
  RTI_DECLARE_ABSTRACT_CLASS(cPSScreenLayerHandler)

 public:
  void CreateScreen(const Jy::ConfigNode& node, cConfigSerializer* serializer) override;

  // The handler object an entry names; null (logged) when none can be made.
  static GUI::cGUIScreenHandler* CreateScreenHandler(const Jy::ConfigNode& node,
                                                     cConfigSerializer* serializer);
  // The screen an entry describes, in the collection: a screen with a
  // landscape and a portrait movie ("Movie", "MovieP") when `oriented`,
  // else one with "Movie"; null (logged) without a handler.
  static GUI::cGUIScreen* MakeScreen(const Jy::ConfigNode& node, cConfigSerializer* serializer,
                                     GUI::cGUIScreenCollection* collection, bool oriented);
};

// The standard chrome: a title (id 0), Home (id 1) and Back (id 2) at
// "<ComponentPrefix>.Title", ".Home" and ".Back" of the layer's movie, the
// looping background animation "Root.Background.Anim", a focusable key
// dispatcher (priority 10, id 0) the screens join, the background state the
// screens hand it, and the online guard that sends the player out of
// screens that need the online state.
class cTabletScreenLayerHandler : public cPSScreenLayerHandler {
  RTI_DECLARE_CLASS(cTabletScreenLayerHandler)

 public:
  static constexpr std::int32_t kTitleId = 0;
  static constexpr std::int32_t kHomeId = 1;
  static constexpr std::int32_t kBackId = 2;
  static constexpr float kHomeDelay = 0.05f;
  static constexpr float kBackDelay = 0.1f;
  static constexpr std::int8_t kKeyPriority = 10;
  static constexpr std::int8_t kKeyId = 0;

  cTabletScreenLayerHandler();

  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void PostInitialize() override;
  void Activate(std::uint32_t flags) override;
  void Deactivated() override;
  void Destroy() override;
  void Update(float dt) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetMovie(cGUIJYMovie* movie) override;

  virtual void SetTitle(const Jy::PureUcs2& text, std::int32_t style);
  virtual void HideTitle(bool force);
  virtual void SetTooltip(const Jy::PureUcs2& text) { (void)text; }
  virtual void HideTooltip(bool force) { (void)force; }
  virtual void ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node);
  virtual void HideBackButton();
  virtual void ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node);
  virtual void HideHomeButton();
  virtual void ShowDarkenScreen() {}
  virtual void HideDarkenScreen() {}
  virtual void ChangeBGState(std::int32_t state) { mBGState = state; }
  virtual void OnStartLoad() {}
  virtual void OnLoadEnd() {}

  // The component group's event delegate: Home and Back presses.
  void OnComponentEvent(std::int32_t event, std::int32_t componentId);
  // The current screen's handler when that screen is active and is a menu
  // screen; null otherwise.
  cDelayedActivationScreen* ActiveScreenHandler() const;

  void SetComponentPrefix(const Jy::PureString& prefix) { mComponentPrefix = prefix; }
  const Jy::String& GetComponentPrefix() const { return mComponentPrefix; }
  GUI::cGUIFocusableKeyboardEventDispatcher& GetKeyboardDispatcher() { return mKeys; }
  std::int32_t GetBGState() const { return mBGState; }
  cDynamicTextComponent* GetTitle() const;
  cGUIMultiScreenButton* GetHome() const;
  cGUIMultiScreenButton* GetBack() const;
  const Jy::SharedPointer<cGUIJYMovie>& GetMovie() const { return mMovie; }
  // How often the online guard sent the player out (a box at most once per
  // activation of the screen).
  std::int32_t GetOnlineGuardCount() const { return mOnlineGuardCount; }

 protected:
  // Makes the title (when its node exists; always with `titleAlways`),
  // Home and Back (Back only when its node exists unless `backAlways`).
  void CreateComponents(const Jy::PureString& title, const Jy::PureString& home, const Jy::PureString& back,
                        bool titleAlways, bool backAlways);
  void StartBackgroundAnim();
  void LeaveKeyboardChain();

  Jy::SharedPointer<cGUIJYMovie> mMovie;
  cGUIJYMovieNodeOwner mBackgroundAnim;
  cGUIJYMovieNodeOwner mTitleBackground;
  Jy::String mComponentPrefix;
  std::int32_t mBGState = 0;
  GUI::cGUIFocusableKeyboardEventDispatcher mKeys;
  // The screen the online guard last sent out, so its box opens once.
  const GUI::cGUIScreen* mGuardedScreen = nullptr;
  std::int32_t mOnlineGuardCount = 0;

 private:
  // Home and Back put away once they have played their way out after a
  // screen hid them, as the layer's whole group would be: a button left to
  // itself ends its way out at rest, over the screen that hid it.
  void PutAwayLeftButtons();
  bool mHomeLeaving = false;
  bool mBackLeaving = false;
};

// The edition chrome: components below "Root.Background", the "Skin" layer
// behind the screens, a title background that background state bit 1
// hides, and the safe-area markers placed for the display's shape.
class cTabletKZScreenLayerHandler : public cTabletScreenLayerHandler {
  RTI_DECLARE_CLASS(cTabletKZScreenLayerHandler)

 public:
  // Width over height from which a display counts as wide (1/it: tall).
  static constexpr float kAspect16By9Epsilon = 1.8f;

  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void PostInitialize() override;
  void Activate(std::uint32_t flags) override;
  void Deactivated() override;
  void Destroy() override;
  void SetMovie(cGUIJYMovie* movie) override;
  void ChangeBGState(std::int32_t state) override;
  void SetResolution() override;

  struct sSafeArea {
    float left, right, top, bottom;
  };
  // The marker rectangle in device coordinates for a width-over-height
  // ratio.
  static sSafeArea SafeAreaFor(float aspect);
  std::int32_t GetOwnBGState() const { return mOwnBGState; }

 protected:
  cGUIJYMovieNodeOwner mResolutionRoot;
  std::int32_t mOwnBGState = 0;

 private:
  void LeaveSkin(bool unlinkMovies);
};

// The KZ chrome whose Home and Back panels slide in ("in") and out ("out").
class cTabletWOKScreenLayerHandler : public cTabletKZScreenLayerHandler {
  RTI_DECLARE_CLASS(cTabletWOKScreenLayerHandler)

 public:
  void SetMovie(cGUIJYMovie* movie) override;
  void ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node) override;
  void HideBackButton() override;
  void ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node) override;
  void HideHomeButton() override;

  bool IsHomeHidden() const { return mHomeHidden; }
  bool IsBackHidden() const { return mBackHidden; }

 private:
  cGUIJYMovieNodeOwner mAnimHome;
  cGUIJYMovieNodeOwner mAnimBack;
  cGUIJYMovieNodeOwner mAnimPanel;
  bool mHomeHidden = true;
  bool mBackHidden = true;
};

// The third-edition chrome: title at "Root.Title.Text", Home and Back at
// "Root.Home" and "Root.Back", and a background node "Root.BG" that the
// screen navigators show and hide.
class cTabletJX3ScreenLayerHandler : public cTabletScreenLayerHandler,
                                     public GUI::cGUIBackgroundAnimationHandler {
  RTI_DECLARE_CLASS(cTabletJX3ScreenLayerHandler)

 public:
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void UpdateBackgroundAnimation(bool play) override;
  const cGUIJYMovieNodeOwner& GetBGNode() const { return mBG; }

 private:
  cGUIJYMovieNodeOwner mBG;
};

#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/scene/Scene.h"
#include "menu/HudPlanes.h"
#include "menu/InGameUIInterface.h"
#include "menu/LOMGUILayer.h"
#include "menu/TableGUILayoutComponent.h"
#include "menu/hud/InGameGUIHandler.h"
#include "menu/layers/BasicGUILayer.h"

class Table;
class PlayTable;
class cZaruvidMetaGame;
namespace Jy::Fp {
class Animation;
class Model;
}  // namespace Jy::Fp

void EnsureInGameGUILayerLinked();

// The in-game HUD: the GUI layer "InGameGUI" of the table's pause menu,
// drawn over the running table while its pause screens are closed. It
// draws the table itself, then its movie on top (the layout's model with
// the dot-matrix display where the layout puts it, the notification window
// and the counter's text, the plunger's hint) and the script's launch
// button; its handler (cInGameGUIHandler) runs the touch plunger, the
// notification window and touch play. The pause menu host finds it by name
// and reaches it through cInGameUIInterface.
//
//   InGameGUI = {
//     Class = cInGameGUILayer2  Priority = 5
//     HandlerClass = cInGameGUIHandler
//     BackgroundMovie = "ingame_gui.cfg"  SupportOrientationChange = 0
//     ClearDepthBuffer = 1
//   }
//
//     hud.SetTable(&host, metaGame);     // the table it draws over
//     hud.Activate(0);                   // steps with the GUI root
//     hud.PreRender();                   // the table's GPU data, the layout
//     hud.Render(flags);                 // the table, then the HUD
class cInGameGUILayer2 : public cBasicGUILayer, public cInGameUIInterface {
  RTI_DECLARE_LAYER_CLASS(cInGameGUILayer2)

 public:
  // The launch button's own icon in the GUI package.
  static constexpr const char* kLaunchIcon = "gui_icon_launch.jyt";

  // Made with its handler, so a layer built in code works as one from the
  // configuration.
  cInGameGUILayer2();
  ~cInGameGUILayer2() override;
  cInGameGUILayer2(const cInGameGUILayer2&) = delete;
  cInGameGUILayer2& operator=(const cInGameGUILayer2&) = delete;

  // The running table's host and meta game (null for none); a table set
  // while active lays out at once.
  void SetTable(Table* host, const cZaruvidMetaGame* metaGame);
  Table* GetTable() const { return mHost; }

  // ---- the GUI layer's steps
  // The movie and the icons from the GUI package load with the host.
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  // The icons uploaded, the drawing programs made.
  void PostInitialize() override;
  void Destroy() override;
  // The table's scenes on the display's context, then this frame's layout,
  // then the movie.
  void PreRender() override;
  // The table into the main view, the viewport back to the whole display,
  // then (unless hidden) the movie and the launch button. Nothing while
  // inactive.
  void Render() override;
  // Drawn in the primary pass before the post effect.
  void Render(std::int32_t flags) override;
  // The HUD's controls read the screen themselves: no event is taken, so
  // the layers below see them all.
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnGestureEvent(GUI::sGestureData&) override {}
  // The display changed size: the plunger and the layout fit the table.
  void OnResolutionChanged() override;
  // The movie's camera, fitted so that a node unit is 100 display pixels
  // from the display's centre, as the layout places the model's spaces.
  void SetRenderCamera(std::int32_t orientation) override;

  // ---- cInGameUIInterface
  void Activate(std::int32_t flags) override;
  void Deactivate(std::int32_t flags) override;
  bool IsActive() const override { return cBasicGUILayer::IsActive(); }
  void Show() override { mDrawHud = true; }
  void Hide() override { mDrawHud = false; }
  bool IsNotifyWindowRdy() const override { return GetHandler().IsNotifyWindowRdy(); }
  bool IsNotifyCounterActive() const override { return GetHandler().IsNotifyCounterActive(); }
  void SetNotify(const Jy::PureUcs2& text) override {
    GetHandler().SetNotify(text, cInGameGUIHandler::kNotifyMessage);
  }
  void ResetNotify() override { GetHandler().ResetNotify(); }
  void OnResetTable() override;
  // The movie's root while it is shown; null otherwise.
  const cGUIJYMovieNodeOwner* GetMovieRoot() const override;
  // The HUD draws the table itself.
  bool UseDefaultTableRender() const override { return false; }

  bool IsShown() const { return mDrawHud; }
  const cTableGUILayoutComponent& GetLayout() const { return mLayout; }
  cTableGUILayoutComponent& GetLayout() { return mLayout; }
  cInGameGUIHandler& GetHandler();
  const cInGameGUIHandler& GetHandler() const;
  // The model the layout places (null while the movie is not shown).
  Jy::Fp::Model* GetLayoutModel() const { return mLayoutModel; }

 private:
  Jy::Fp::Model* ShownModel() const;
  void ActivateLayout();
  void drawLaunchButton();
  void placeLaunchButton();

  Table* mHost = nullptr;
  const cZaruvidMetaGame* mMetaGame = nullptr;
  bool mDrawHud = true;
  // The layout follows the shown movie's model; activation asks for it
  // afresh.
  bool mLayoutStale = true;
  Jy::Fp::Model* mLayoutModel = nullptr;
  // The model whose operator-menu icons were hidden when it first showed.
  Jy::Fp::Model* mIconsHiddenOn = nullptr;
  cTableGUILayoutComponent mLayout;
  mutable cGUIJYMovieNodeOwner mMovieRoot;
  // The launch button's own icon and its "not ok" look, from the GUI
  // package, drawn with the planes.
  cGUIJYTexture mLaunchIcon;
  cGUIJYTexture mNotOkIcon;
  cHudPlanes mPlanes;
};

// The HUD as one plain layer, for a configuration that names it: the same
// launch button, touch plunger and competition counter as the pause menu's
// HUD, run by the same handler, over its own movie "ingame_gui.cfg" (the
// counter on "Root.NotifyText", the window's text on "Root.CompText"). It
// has no cInGameUIInterface, so no host sets a notice on it: only the
// counter ever shows. It answers the table scripts as their
// "OSBInterface" while it exists. Touches go to its own touch handler in
// its movie's camera space, except while the main screen layer "Screens"
// is active; a pointer moved shows the cursor for kCursorFrames frames.
//
//   IngameHud = { Class = cInGameGUILayer  Priority = 5 }
//
// Its notification animation is "tablegui_challenge.jya" of the GUI
// package, queued with the library's loads. A new orientation also turns
// the platform's leaderboard dashboard (through the hook the application
// installs).
//
// Its frame step runs only while it is active, and nothing in it activates
// it: named in a configuration it loads and answers the scripts, and
// stays still.
class cInGameGUILayer : public cLOMGUILayer, public OSBInterface {
  RTI_DECLARE_LAYER_CLASS(cInGameGUILayer)

 public:
  using DashboardOrientationHook = void (*)(std::int32_t orientation);

  static constexpr const char* kMovie = "ingame_gui.cfg";
  static constexpr const char* kNotifyAnimation = "tablegui_challenge.jya";
  static constexpr std::int32_t kPlungerId = 5;
  // Frames the cursor stays after the pointer last moved.
  static constexpr std::int32_t kCursorFrames = 90;
  // The touch id of the mouse pointer.
  static constexpr std::int32_t kPointerId = -2;
  // The handler's parts in this layer's movie.
  static const cInGameGUIHandler::sSetup kSetup;

  cInGameGUILayer();
  ~cInGameGUILayer() override;

  // The running table (null: none).
  void SetHost(PlayTable* host) { mHud.SetHost(host); }

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(float dt) override;
  bool IsActive() const override { return mActive; }
  bool HandleInput() const override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t orientation) override;
  void SetOwner(cLOMMenuObject*) override {}
  void SetResolution() override { mHud.OnResolutionChanged(); }

  // The Launch state, applied by the frame step.
  void SetOSBComponentState(VXTable* table, std::int32_t component, const OSBState& state) override {
    mHud.SetOSBComponentState(table, component, state);
  }

  // The platform's dashboard follows the GUI's orientation (null: none).
  static DashboardOrientationHook SetDashboardOrientationHook(DashboardOrientationHook hook);

  const cInGameGUIHandler& GetHud() const { return mHud; }
  // The notification animation once the library has loaded it; null before.
  Jy::Fp::Animation* GetNotifyAnimation() const { return mNotifyAnim; }
  const Jy::SharedPointer<cGUIJYMovie>& GetMovie() const { return mMovie; }
  GUI::cGUITouchHandler& GetTouchHandler() { return mTouch; }
  bool IsCursorShown() const { return mCursorShown; }
  std::int32_t GetCursorFrames() const { return mCursorFrames; }

 protected:
  bool mActive = false;

 private:
  static bool ScreensActive();
  void HideCursor();

  cInGameGUIHandler mHud{kSetup};
  cGraphicsLib* mLibrary = nullptr;
  std::int32_t mNotifyAnimNode = -1;
  Jy::Fp::Animation* mNotifyAnim = nullptr;
  // The movie's own scene: its camera is the one touches are read in.
  Jy::Fp::Scene mScene;
  Jy::SharedPointer<cGUIJYMovie> mMovie;
  GUI::cGUITouchHandler mTouch;
  bool mCursorShown = false;
  std::int32_t mCursorFrames = 0;
  std::int32_t mPointerX = -1;
  std::int32_t mPointerY = -1;
};

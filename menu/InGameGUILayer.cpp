/*
 * Holds two HUD layers. cInGameGUILayer2 draws the table, its movie's HUD and a launch button made
 * of cHudPlanes. Through its layout component it follows the model the shown movie brings,
 * reactivating the layout in PreRender whenever the layout is stale or the shown model has
 * changed. cInGameGUILayer drives its own movie, HUD and touch handling, converts touches into the
 * movie camera's space, and shows the pointer's cursor for a number of Process calls after each
 * move. Both give way to the menus while the "Screens" layer is active, or defer to the handler
 * when no movie shows.
 */
#include "menu/InGameGUILayer.h"

#include <utility>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GraphicsLib.h"
#include "gui/input/GUIInput.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/render/Texture.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "menu/hud/OpMenuModeLayer.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "table/PlayTable.h"
#include "table/Table.h"
#include "vornix/VXInterface.h"

void EnsureInGameGUILayerLinked() {}

namespace {
// The launch button's look without an icon of its own: the HUD's accent.
constexpr Jy::ColorRgba4f kLaunchColour{1.0f, 0.55f, 0.1f, 0.85f};
// The pass the HUD draws in: the primary one, before the post effect.
constexpr std::int32_t kPassMask = LOMRenderFlags::kPrimaryPass | LOMRenderFlags::kAfterPostEffect;
// The orientation hook; it is null until SetDashboardOrientationHook sets it, and
// ChangeOrientation calls it only when it is set.
cInGameGUILayer::DashboardOrientationHook gDashboardOrientation = nullptr;
}  // namespace

RTI_DEFINE_LAYER_CLASS(cInGameGUILayer2)
void cInGameGUILayer2::InitClass(cClassRTIBase* rti, cInGameGUILayer2*) {
  RTI_ADD_PARENT(rti, cBasicGUILayer);
}

cInGameGUILayer2::cInGameGUILayer2() {
  // GetHandler's static_cast depends on this handler staying the layer's, which Initialize checks.
  SetHandler(new cInGameGUIHandler());
  // The counter's text plane shows while this HUD counts.
  mLayout.SetCounterSource(this);
}

cInGameGUILayer2::~cInGameGUILayer2() {
  mLayout.Deactivated();
  mLaunchIcon.Destroy();
  mNotOkIcon.Destroy();
}

cInGameGUIHandler& cInGameGUILayer2::GetHandler() {
  return *static_cast<cInGameGUIHandler*>(cBasicGUILayer::GetHandler());
}

const cInGameGUIHandler& cInGameGUILayer2::GetHandler() const {
  return *static_cast<const cInGameGUIHandler*>(cBasicGUILayer::GetHandler());
}

void cInGameGUILayer2::SetTable(Table* host, const cZaruvidMetaGame* metaGame) {
  mHost = host;
  mMetaGame = metaGame;
  // A host that is not a PlayTable gives the handler a null host through the dynamic_cast.
  GetHandler().SetHost(dynamic_cast<PlayTable*>(host));
  if (IsActive() && mHost != nullptr) {
    ActivateLayout();
  } else {
    mLayout.Deactivated();
  }
}

void cInGameGUILayer2::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  // The configuration may name the handler again: it must stay the HUD's.
  if (dynamic_cast<cInGameGUIHandler*>(cBasicGUILayer::GetHandler()) == nullptr)
    JY_FATAL("the in-game HUD layer's HandlerClass is not cInGameGUIHandler");
  cBasicGUILayer::Initialize(repository, library);
  // Read now, as the host's layers load; one that cannot be read leaves the
  // button its plain look.
  for (auto [icon, name] :
       {std::pair{&mLaunchIcon, kLaunchIcon}, std::pair{&mNotOkIcon, cInGamePlaneButton::kNotOkIcon}}) {
    if (!icon->Create(Jy::PureString(name), true))
      JY_LOG(log_gui, Jy::logWarning, "the HUD's icon %n cannot be loaded", Jy::PureString(name));
  }
}

// The icons are uploaded after the base's post-initialisation. Without a graphics context the
// planes stay not ready, and drawLaunchButton then returns early.
void cInGameGUILayer2::PostInitialize() {
  cBasicGUILayer::PostInitialize();
  mLaunchIcon.Upload();
  mNotOkIcon.Upload();
  GetHandler().GetLaunchButton().SetNotOkTexture(mNotOkIcon.texture());
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) mPlanes.initialize(*context);
}

void cInGameGUILayer2::Destroy() {
  mLayout.Deactivated();
  mLayoutModel = nullptr;
  mMovieRoot.Invalidate();
  cBasicGUILayer::Destroy();
  // The button drops its pointer to the NotOk texture before that icon is destroyed.
  GetHandler().GetLaunchButton().SetNotOkTexture(nullptr);
  mLaunchIcon.Destroy();
  mNotOkIcon.Destroy();
  mPlanes.destroy();
}

Jy::Fp::Model* cInGameGUILayer2::ShownModel() const {
  const Jy::SharedPointer<cGUIJYMovie>& movie = GetCurrentMovie();
  // Returns null when there is no movie, when the movie is hidden, or when its root is not a model
  // node.
  if (movie.get() == nullptr || !movie->IsShown()) return nullptr;
  auto* root = dynamic_cast<cGUIJYModelNode*>(movie->GetRoot());
  return root != nullptr ? root->GetModel() : nullptr;
}

void cInGameGUILayer2::ActivateLayout() {
  if (mHost == nullptr) return;
  // The model's spaces are found afresh: a movie shown again brings its
  // model anew.
  mLayout.Deactivated();
  Jy::Fp::Model* model = ShownModel();
  // mIconsHiddenOn makes the operator menu's spaces get hidden once for each model and not on
  // every reactivation; each kSpaces entry names two spaces.
  if (model != nullptr && model != mIconsHiddenOn) {
    mIconsHiddenOn = model;
    // The operator menu's icons show only while its layer binds them.
    for (const auto& spaces : cOpMenuModeLayer::kSpaces) {
      for (std::int32_t s = 0; s < 2; ++s)
        cGUIJYMovieNode::ApplyVisibility(model->findSpaceByName(Jy::PureString(spaces[s])), false);
    }
  }
  mLayoutModel = model;
  mLayout.SetModel(mLayoutModel);
  mLayout.Activate(*mHost, mMetaGame);
  mLayoutStale = false;
  placeLaunchButton();
}

void cInGameGUILayer2::Activate(std::int32_t) {
  cBasicGUILayer::Activate();
  // Setting the flag first means that, if there is no host yet, PreRender reactivates the layout
  // once a host is set.
  mLayoutStale = true;
  ActivateLayout();
}

void cInGameGUILayer2::Deactivate(std::int32_t) {
  // The table gets its display's material back before the model goes.
  mLayout.Deactivated();
  mLayoutModel = nullptr;
  cBasicGUILayer::Deactivate(0);
}

void cInGameGUILayer2::OnResetTable() {
  GetHandler().OnResetTable();
  mLayout.OnReset();
}

const cGUIJYMovieNodeOwner* cInGameGUILayer2::GetMovieRoot() const {
  // mMovieRoot is refreshed on every call, and the returned pointer points at that member, so it
  // stays with this layer.
  mMovieRoot = cBasicGUILayer::GetMovieRoot();
  return mMovieRoot.IsValid() ? &mMovieRoot : nullptr;
}

void cInGameGUILayer2::OnResolutionChanged() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = GetCurrentMovie();
  if (movie.get() != nullptr && movie->IsShown()) {
    // The camera refits, and the handler's plunger follows.
    cBasicGUILayer::OnResolutionChanged();
  } else {
    GetHandler().OnResolutionChanged();
  }
  mLayout.OnResolutionChanged();
}

void cInGameGUILayer2::SetRenderCamera(std::int32_t orientation) {
  cBasicGUILayer::SetRenderCamera(orientation);
  Jy::Fp::Camera* camera = GetScene().explicitCamera;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Only an orthographic camera is refitted; any other camera keeps what the base set.
  if (camera == nullptr || holder == nullptr || camera->typeInfo().id() != Jy::Fp::OrthoCamera::typeId)
    return;
  // The layer's own copy of the scene's camera: its extents become the
  // display's in node units.
  auto& ortho = static_cast<Jy::Fp::OrthoCamera&>(*camera);
  Jy::Fp::OrthoFrustum frustum = ortho.orthoFrustum;
  // For example, a 540-pixel-wide display gives a half width of 270 / kPixelsPerUnit; near and far
  // stay as they were.
  const float halfWidth =
      static_cast<float>(holder->GetDisplayWidth()) / (2.0f * cTableGUILayoutComponent::kPixelsPerUnit);
  const float halfHeight =
      static_cast<float>(holder->GetDisplayHeight()) / (2.0f * cTableGUILayoutComponent::kPixelsPerUnit);
  frustum.set(-halfWidth, halfWidth, -halfHeight, halfHeight, frustum.nearZ, frustum.farZ);
  ortho.set(frustum);
}

void cInGameGUILayer2::PreRender() {
  if (IsActive() && mHost != nullptr) {
    mHost->prerender();
    // The layout is activated again when it was marked stale or when the movie now shows a
    // different model.
    if (mLayoutStale || ShownModel() != mLayoutModel) ActivateLayout();
    mLayout.UpdateLayout();
    placeLaunchButton();
  }
  cBasicGUILayer::PreRender();
}

void cInGameGUILayer2::placeLaunchButton() {
  const TableHudLayoutData& data = mLayout.GetLayoutData();
  // The button keeps its last rectangle while the layout is inactive or hides it; the icon size is
  // used for both sides, so the button is square.
  if (!mLayout.IsActive() || !data.isShown(TableHudLayoutData::launchButtonX)) return;
  const std::int32_t size = mLayout.GetIconSize();
  GetHandler().GetLaunchButton().SetRect(data[TableHudLayoutData::launchButtonX],
                                         data[TableHudLayoutData::launchButtonY], size, size,
                                         displayManager.mWidth, displayManager.mHeight);
}

void cInGameGUILayer2::Render(std::int32_t flags) {
  // The HUD draws only when the primary pass bit is set and the after-post-effect bit is clear;
  // flags holding both give kPassMask itself, which is not equal to kPrimaryPass, so nothing is
  // drawn.
  if ((flags & kPassMask) == LOMRenderFlags::kPrimaryPass) Render();
}

void cInGameGUILayer2::Render() {
  if (!IsActive() || mHost == nullptr) return;
  mHost->render(TableRenderTarget::screen);
  mLayout.ShowDisplayTexture();
  if (Jy::Graphics* graphics = displayManager.mGraphics.get())
    graphics->setViewport(0, 0, displayManager.mWidth, displayManager.mHeight);
  if (!mDrawHud) return;
  // Over the table's depth: the movie's own camera, the display on the
  // model's plane among its pieces; the launch button over all.
  cBasicGUILayer::Render();
  drawLaunchButton();
}

void cInGameGUILayer2::drawLaunchButton() {
  const cInGamePlaneButton& button = GetHandler().GetLaunchButton();
  Jy::Graphics* graphics = displayManager.mGraphics.get();
  if (!button.IsVisible() || graphics == nullptr || !mPlanes.ready() || button.GetWidth() <= 0) return;
  // The clip scales the button in about its centre.
  const float shown = button.GetClip().Shown();
  // For example, a width of 80 at a shown value of 0.5 gives w = 40, and the x offset is (80 - 40)
  // / 2 = 20, so the centre stays in place.
  const auto w = static_cast<std::int32_t>(static_cast<float>(button.GetWidth()) * shown);
  const auto h = static_cast<std::int32_t>(static_cast<float>(button.GetHeight()) * shown);
  if (w <= 0 || h <= 0) return;
  const cHudPlanes::Rect at{button.GetX() + (button.GetWidth() - w) / 2,
                            button.GetY() + (button.GetHeight() - h) / 2, w, h};
  Jy::Texture* texture = button.GetIconTexture();
  if (texture == nullptr) texture = mLaunchIcon.texture();
  // Only a PlaneTexture gives a size to sample; without one, a pressed button is filled in the
  // accent colour at full alpha.
  if (auto* icon = dynamic_cast<Jy::PlaneTexture*>(texture);
      icon != nullptr && icon->width > 0 && icon->height > 0) {
    mPlanes.drawTexture(*graphics, *icon, icon->width, icon->height, {0, 0, icon->width, icon->height}, at,
                        displayManager.mWidth, displayManager.mHeight);
  } else {
    Jy::ColorRgba4f colour = kLaunchColour;
    if (button.IsPressed()) colour.alpha = 1.0f;
    mPlanes.fill(*graphics, at, colour, displayManager.mWidth, displayManager.mHeight);
  }
}

// ---------------------------------------------------------------- the single layer

const cInGameGUIHandler::sSetup cInGameGUILayer::kSetup = {"Root.NotifyWindow", "Root.CompText",
                                                           "Root.NotifyText", kPlungerId, false};

RTI_DEFINE_LAYER_CLASS(cInGameGUILayer)
void cInGameGUILayer::InitClass(cClassRTIBase* rti, cInGameGUILayer*) { RTI_ADD_PARENT(rti, cLOMGUILayer); }

cInGameGUILayer::cInGameGUILayer() {
  // The layer, not its handler, is what the table scripts reach.
  if (VXInterface* framework = VXInterface::m_Instance) framework->RegisterComponentInterface(this);
}

cInGameGUILayer::~cInGameGUILayer() {
  if (VXInterface* framework = VXInterface::m_Instance) framework->UnregisterComponentInterface(this);
  HideCursor();
}

void cInGameGUILayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  mMovie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(kMovie));
  mMovie->Initialize(repository, library, &mScene);
  // Declared now, loaded with the library's files from the GUI package.
  mLibrary = library;
  // Only the node's index is found here; the animation is fetched in PostInitialize, and a
  // negative index means none was found.
  if (library != nullptr) mNotifyAnimNode = library->FindAnimNode(Jy::PureString(kNotifyAnimation));
}

void cInGameGUILayer::PostInitialize() {
  if (mLibrary != nullptr && mNotifyAnimNode >= 0) mNotifyAnim = mLibrary->GetAnimation(mNotifyAnimNode);
  mMovie->PostInitialize();
  mHud.PostInitialize();
  mHud.SetupNodes(mMovie);
}

void cInGameGUILayer::Destroy() {
  mHud.Destroy();
  mTouch.RemoveAll();
  if (mMovie.get() != nullptr && mMovie->IsShown()) mMovie->Hide();
  // The library's animations go with it.
  mNotifyAnim = nullptr;
  mNotifyAnimNode = -1;
  mActive = false;
  HideCursor();
}

void cInGameGUILayer::HideCursor() {
  if (!mCursorShown) return;
  gApplet.HideCursor();
  mCursorShown = false;
  mCursorFrames = 0;
}

void cInGameGUILayer::Process(float dt) {
  // The cursor goes whether or not the HUD runs: it is the pointer's.
  if (mCursorShown && --mCursorFrames <= 0) HideCursor();
  if (!mActive) return;
  mHud.Update(dt);
  mHud.MoviePostProcess();
  mTouch.Update(dt);
  if (mMovie.get() != nullptr) mMovie->Process(dt);
}

bool cInGameGUILayer::ScreensActive() {
  const Jy::SharedPointer<GUI::cGUILayer> screens = GUI::gGUI.GetGUILayerByName(Jy::PureString("Screens"));
  return screens.get() != nullptr && screens->IsActive();
}

bool cInGameGUILayer::OnTouchEvent(GUI::sTouchEventData& event) {
  // The menus own the screen while their layer runs.
  if (ScreensActive()) return false;
  // Only the pointer's moves show the cursor and restart its count; touches with any other id
  // leave it alone.
  if (event.touchId == kPointerId && (event.x != mPointerX || event.y != mPointerY)) {
    mPointerX = event.x;
    mPointerY = event.y;
    if (!mCursorShown) {
      gApplet.ShowCursor();
      mCursorShown = true;
    }
    mCursorFrames = kCursorFrames;
  }
  const Jy::Fp::Camera* camera = mMovie.get() != nullptr && mMovie->GetScene() != nullptr
                                     ? mMovie->GetScene()->currentCamera()
                                     : nullptr;
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  // The touch is converted into the movie camera's space before mTouch receives it.
  if (camera != nullptr && params != nullptr)
    GUI::cGUIInput::ConvertTouchTo(event, *camera, params->GetDisplayWidth(), params->GetDisplayHeight());
  return mTouch.OnTouch(event);
}

void cInGameGUILayer::OnGestureEvent(GUI::sGestureData& gesture) {
  if (!ScreensActive()) mTouch.OnGesture(gesture);
}

cInGameGUILayer::DashboardOrientationHook cInGameGUILayer::SetDashboardOrientationHook(
    DashboardOrientationHook hook) {
  // Returns the hook that was set before, so a caller can put it back.
  return std::exchange(gDashboardOrientation, hook);
}

void cInGameGUILayer::ChangeOrientation(std::int32_t orientation) {
  // The plunger's rectangle follows the display, the dashboard the GUI.
  mHud.OnResolutionChanged();
  if (gDashboardOrientation != nullptr) gDashboardOrientation(orientation);
}

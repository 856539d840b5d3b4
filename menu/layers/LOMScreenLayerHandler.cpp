/*
 * Builds and drives the chrome handlers that a cLOMScreenLayer owns. The base handler caches its
 * layer's component group and touch handler, and the shared base turns each screen node of the
 * layer's config into a screen with its own screen handler. The standard chrome makes the title,
 * Home and Back components from its movie and sends Back keys and button presses to the active
 * delayed-activation screen. Each frame it also sends the player back to the entry point when a
 * screen that needs the online state is active while offline. The derived chromes add a skin layer
 * and safe-area markers, slide the buttons with clips, or show and hide a background node, and
 * SetLayer and SetMovie must come before Initialize for any components to be made.
 */
#include "menu/layers/LOMScreenLayerHandler.h"

#include <cstring>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/components/Labels.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/core/Config.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMSkinLayerInterface.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "menu/screens/OrientedScreen.h"
#include "online/OnlinePlayer.h"
#include "shell/GameFlow.h"

RTI_DEFINE_ABSTRACT_CLASS(cLOMScreenLayerHandler)
void cLOMScreenLayerHandler::InitClass(cClassRTIBase*, cLOMScreenLayerHandler*) {}

// Every later lookup goes through these cached pointers, so a null layer clears all three and the
// methods that need them do nothing.
void cLOMScreenLayerHandler::SetLayer(cLOMScreenLayer* layer) {
  mLayer = layer;
  mComponents = layer != nullptr ? &layer->GetComponentGroup() : nullptr;
  mTouch = layer != nullptr ? &layer->GetTouchHandler() : nullptr;
}

// ---------------------------------------------------------------- shared chrome base

RTI_DEFINE_ABSTRACT_CLASS(cPSScreenLayerHandler)
void cPSScreenLayerHandler::InitClass(cClassRTIBase* rti, cPSScreenLayerHandler*) {
  RTI_ADD_PARENT(rti, cLOMScreenLayerHandler);
}

namespace {

// Returns empty text when the node is not a structure or has no such key.
Jy::PureString TextValue(const Jy::ConfigNode& node, const char* key) {
  if (!node.value.isStruct()) return Jy::PureString();
  const Jy::ConfigValue* value = node.value.structure->findConfigValue(key);
  return value != nullptr ? value->text() : Jy::PureString();
}

// An optional integer flag: 1 sets it, another number clears it, absent
// leaves it.
void ReadFlag(const Jy::ConfigNode& node, const char* key, bool& flag) {
  if (!node.value.isStruct()) return;
  const Jy::ConfigValue* value = node.value.structure->findConfigValue(key);
  if (value == nullptr || !value->isS32()) return;
  flag = value->text().asS32() == 1;
}

// Case-sensitive: "main.cfg" (length 8) compares its last four bytes and passes, while "MAIN.CFG"
// or "cfg" fails.
bool EndsWithCfg(const Jy::PureString& text) {
  return text.length >= 4 && std::memcmp(text.data + text.length - 4, ".cfg", 4) == 0;
}

}  // namespace

// The "Handler" value is read in one of three ways: a structure is built by the serializer, text
// ending in ".cfg" is loaded as a config file, and any other text is taken as a registered class
// name. Any result that is not a cGUIScreenHandler is logged and gives null.
GUI::cGUIScreenHandler* cPSScreenLayerHandler::CreateScreenHandler(const Jy::ConfigNode& node,
                                                                   cConfigSerializer* serializer) {
  if (!node.value.isStruct()) return nullptr;
  const Jy::ConfigValue* value = node.value.structure->findConfigValue("Handler");
  cObjectPtr object;
  if (value == nullptr) {
    JY_LOG(log_gui, Jy::logError, "screen %n names no handler", node.name);
    return nullptr;
  }
  if (value->isStruct()) {
    // Without a serializer an inline structure makes no object and falls through to the error
    // below.
    if (serializer != nullptr)
      object = serializer->CreateObject("Handler", *value, &GUI::cGUIScreenHandler::s_ClassRTI);
  } else if (EndsWithCfg(value->text())) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    Jy::String path;
    // The config path and the name are joined with nothing between them, so a path "menus/" and
    // "h.cfg" give "menus/h.cfg". With no param holder, the name is used alone.
    path.format("%n%n", holder != nullptr ? holder->GetConfigPath() : Jy::String(), value->text());
    cConfigSerializer file;
    // Only the file's first root object is used, and a file that fails to load or has no roots
    // yields no handler.
    if (file.Create(path) && file.GetRootObjects().count > 0) object = file.GetRootObjects()[0];
  } else {
    cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(value->text());
    if (cls != nullptr) object = cls->CreateObject();
  }
  if (object.mObject == nullptr || object.mClass == nullptr ||
      !object.mClass->IsInstanceOf(&GUI::cGUIScreenHandler::s_ClassRTI)) {
    JY_LOG(log_gui, Jy::logError, "screen %n: no screen handler could be made from its \"Handler\"",
           node.name);
    return nullptr;
  }
  return static_cast<GUI::cGUIScreenHandler*>(object.mObject);
}

// An oriented screen takes both "Movie" and "MovieP", and either is empty when absent. The two
// flags are read after construction, so absent keys keep the screen's own defaults.
GUI::cGUIScreen* cPSScreenLayerHandler::MakeScreen(const Jy::ConfigNode& node, cConfigSerializer* serializer,
                                                   GUI::cGUIScreenCollection* collection, bool oriented) {
  GUI::cGUIScreenHandler* handler = CreateScreenHandler(node, serializer);
  if (handler == nullptr) return nullptr;
  const Jy::PureString movie = TextValue(node, "Movie");
  GUI::cGUIScreen* screen = nullptr;
  if (oriented) {
    screen = new cOrientedScreen(handler, node.name, movie, TextValue(node, "MovieP"), collection);
  } else {
    screen = new cLOMGUIScreen(handler, node.name, movie, collection);
  }
  ReadFlag(node, "Independent", screen->mIndependent);
  ReadFlag(node, "PlayBackgroundAnim", screen->mPlayBackgroundAnim);
  return screen;
}

void cPSScreenLayerHandler::CreateScreen(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  if (mLayer == nullptr) return;
  // The layer's orientation support decides whether every screen it builds is oriented.
  mLayer->AddScreen(MakeScreen(node, serializer, mLayer, mLayer->mSupportOrientationChange));
}

// ---------------------------------------------------------------- standard chrome

RTI_DEFINE_CLASS(cTabletScreenLayerHandler)
void cTabletScreenLayerHandler::InitClass(cClassRTIBase* rti, cTabletScreenLayerHandler*) {
  RTI_ADD_PARENT(rti, cPSScreenLayerHandler);
  RTI_ADD_PARENT(rti, cLOMScreenLayerHandler);
  RTI_ADD_SETTER_PROPERTY(rti, cTabletScreenLayerHandler, "ComponentPrefix", SetComponentPrefix);
}

// With the default prefix the components sit at "Root.Title", "Root.Home" and "Root.Back".
cTabletScreenLayerHandler::cTabletScreenLayerHandler() : mComponentPrefix("Root") {}

// Looks the component up by id on every call, and gives null when there is no group, no component
// with that id, or one of another type.
cDynamicTextComponent* cTabletScreenLayerHandler::GetTitle() const {
  return mComponents != nullptr ? dynamic_cast<cDynamicTextComponent*>(mComponents->GetComponent(kTitleId))
                                : nullptr;
}

cGUIMultiScreenButton* cTabletScreenLayerHandler::GetHome() const {
  return mComponents != nullptr ? dynamic_cast<cGUIMultiScreenButton*>(mComponents->GetComponent(kHomeId))
                                : nullptr;
}

cGUIMultiScreenButton* cTabletScreenLayerHandler::GetBack() const {
  return mComponents != nullptr ? dynamic_cast<cGUIMultiScreenButton*>(mComponents->GetComponent(kBackId))
                                : nullptr;
}

// Probes the movie for each path. The title is made when titleAlways is set or its node exists,
// Home is always made, and Back is made when backAlways is set or its node exists. Auto-activation
// is cleared, so they stay hidden until SetTitle or a Show call activates them.
void cTabletScreenLayerHandler::CreateComponents(const Jy::PureString& title, const Jy::PureString& home,
                                                 const Jy::PureString& back, bool titleAlways,
                                                 bool backAlways) {
  if (mComponents == nullptr || mMovie.get() == nullptr) return;
  cGUIJYMovieNodeOwner probe;
  probe.Set(mMovie, title);
  if (titleAlways || probe.GetNode() != nullptr) {
    auto* text = new cDynamicTextComponent(mComponents, mMovie, title, kTitleId);
    text->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  struct {
    const Jy::PureString& path;
    std::int32_t id;
    float delay;
    bool always;
  } buttons[] = {{home, kHomeId, kHomeDelay, true}, {back, kBackId, kBackDelay, backAlways}};
  for (const auto& entry : buttons) {
    probe.Set(mMovie, entry.path);
    if (!entry.always && probe.GetNode() == nullptr) continue;
    auto* button = new cGUIMultiScreenButton(mComponents, mMovie, entry.path, entry.id, entry.delay);
    // Buttons also lose their press sound and join the layer's touch handler so they can be
    // pressed.
    button->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate | cButtonSetButton::kFlagPressSound);
    if (mTouch != nullptr) button->AddTo(mTouch);
  }
}

void cTabletScreenLayerHandler::Initialize(Jy::LoadRepository&, cGraphicsLib*) {
  Jy::String title, home, back;
  title.format("%n.Title", mComponentPrefix);
  home.format("%n.Home", mComponentPrefix);
  back.format("%n.Back", mComponentPrefix);
  // The title is optional here, but Back is made even when the movie has no node for it.
  CreateComponents(title, home, back, false, true);
}

void cTabletScreenLayerHandler::PostInitialize() {
  mKeys.mPriority = kKeyPriority;
  mKeys.mId = kKeyId;
  if (mComponents != nullptr) {
    // Component events from the chrome group reach OnComponentEvent only after this is set.
    mComponents->SetEventHandler(
        GUI::cGUIComponentGroup::EventHandler::create<cTabletScreenLayerHandler,
                                                      &cTabletScreenLayerHandler::OnComponentEvent>(*this));
  }
}

// Restarts clip 0 from time zero and loops it, and does nothing when the movie has no anim at
// "Root.Background.Anim".
void cTabletScreenLayerHandler::StartBackgroundAnim() {
  cGameGUIJYAnim* anim = mBackgroundAnim.AsAnim();
  if (anim == nullptr) return;
  anim->SetTime(0.0f);
  anim->ActivateClip(0);
  anim->SetLoop(true);
  anim->SetPlaying(true);
}

// Puts the keyboard handler back in the focus chain and resets the chrome: the title gets the
// empty text and both buttons are deactivated.
void cTabletScreenLayerHandler::Activate(std::uint32_t flags) {
  if (cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current()) {
    holder->GetFocusChain().RemoveHandler(&mKeys);
    holder->GetFocusChain().AddHandler(&mKeys);
  }
  StartBackgroundAnim();
  if (cDynamicTextComponent* title = GetTitle()) {
    if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder())
      title->ForceText(holder->GetEmptyText());
  }
  if (cGUIMultiScreenButton* back = GetBack()) back->Deactivated();
  if (cGUIMultiScreenButton* home = GetHome()) home->Deactivated();
  // kReactivation (255) marks a bring-up after an orientation change or a deactivation, so the
  // stored background state is applied again to the movie now in use.
  if (flags == cLOMScreenLayer::kReactivation) ChangeBGState(mBGState);
  // Cleared so a screen that is still current is checked for the online guard again.
  mGuardedScreen = nullptr;
}

void cTabletScreenLayerHandler::LeaveKeyboardChain() {
  if (cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current())
    holder->GetFocusChain().RemoveHandler(&mKeys);
}

void cTabletScreenLayerHandler::Deactivated() { LeaveKeyboardChain(); }

void cTabletScreenLayerHandler::Destroy() { LeaveKeyboardChain(); }

// Gives a handler only while the current screen is in kActive and its handler is a
// cDelayedActivationScreen, so it is null during screen transitions.
cDelayedActivationScreen* cTabletScreenLayerHandler::ActiveScreenHandler() const {
  if (mLayer == nullptr || mLayer->mCurrent == nullptr) return nullptr;
  if (mLayer->mCurrent->GetState() != GUI::cGUIScreen::kActive) return nullptr;
  return dynamic_cast<cDelayedActivationScreen*>(mLayer->mCurrent->GetHandler());
}

void cTabletScreenLayerHandler::Update(float) {
  PutAwayLeftButtons();
  if (mLayer == nullptr) return;
  // The guarded screen has gone: it is guarded afresh when it comes again.
  if (mGuardedScreen != nullptr && mGuardedScreen->GetState() == GUI::cGUIScreen::kInactive)
    mGuardedScreen = nullptr;
  const cDelayedActivationScreen* screen = ActiveScreenHandler();
  // Only screens that set mOnlineStateRequired are guarded, and an online user passes.
  if (screen == nullptr || !screen->mOnlineStateRequired) return;
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  if (player != nullptr && player->IsUserOnline()) return;
  // Once per activation: the screen takes frames to leave, and a box per
  // frame would bury the player.
  const GUI::cGUIScreen* current = mLayer->mCurrent;
  if (mGuardedScreen == current) return;
  mGuardedScreen = current;
  ++mOnlineGuardCount;
  // The message box appears only when no internet is available; the navigation back happens either
  // way.
  if (player == nullptr || !player->IsInternetAvailable()) {
    auto* box = new cGUIMsgBoxProcess(Jy::PureString("GO_ONLINE"), 2, 1, 0, nullptr);
    box->AddFunction("MBOK", 0, {}, 0);
  }
  mLayer->NavBackToEntryPoint(0, 0);
}

// Takes pressed button 1 or 12 (Back) while the game flow is steady and the layer is running. It
// returns true even when no screen handler is active, so the key is not passed on.
bool cTabletScreenLayerHandler::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.kind != GUI::sButtonEventData::kPressed || (event.button != 1 && event.button != 12))
    return false;
  if (gameFlow.isChanging() || mLayer == nullptr || mLayer->GetActivationState() != cLOMScreenLayer::kRunning)
    return false;
  if (cDelayedActivationScreen* screen = ActiveScreenHandler()) screen->OnDefaultBack();
  return true;
}

void cTabletScreenLayerHandler::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (gameFlow.isChanging() || mLayer == nullptr) return;
  // Only event 0 from a running, active layer is acted on.
  if (mLayer->GetActivationState() != cLOMScreenLayer::kRunning || !mLayer->IsActive() || event != 0) return;
  cDelayedActivationScreen* screen = ActiveScreenHandler();
  switch (componentId) {
    case kHomeId:
      if (screen != nullptr) screen->OnDefaultHome();
      return;
    case kBackId:
      if (screen != nullptr) screen->OnDefaultBack();
      return;
    default:
      // Only the Home and Back ids are expected here; any other id is fatal.
      JY_FATAL("the chrome has no component of that id");
  }
}

// Rebinds the background anim to the new movie. The anim starts here only if that movie is already
// shown, and otherwise Activate starts it.
void cTabletScreenLayerHandler::SetMovie(cGUIJYMovie* movie) {
  mMovie = Jy::SharedPointer<cGUIJYMovie>(movie);
  mBackgroundAnim.Set(mMovie, "Root.Background.Anim");
  if (movie != nullptr && movie->IsShown()) StartBackgroundAnim();
}

// The second argument is not used, and setting text also activates the title component.
void cTabletScreenLayerHandler::SetTitle(const Jy::PureUcs2& text, std::int32_t) {
  cDynamicTextComponent* title = GetTitle();
  if (title == nullptr) return;
  title->SetText(text);
  if (mComponents != nullptr) mComponents->ActivateComponent(kTitleId);
}

void cTabletScreenLayerHandler::HideTitle(bool force) {
  cDynamicTextComponent* title = GetTitle();
  if (title == nullptr) return;
  // A forced hide also clears the text, so the old title does not show on the next activation.
  if (force) {
    if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder())
      title->ForceText(holder->GetEmptyText());
  }
  if (mComponents != nullptr) mComponents->DeactivateComponent(kTitleId, false);
}

namespace {

// A null nav node clears the button's node instead of keeping the old one.
void ShowChromeButton(GUI::cGUIComponentGroup* group, cGUIMultiScreenButton* button, std::int32_t id,
                      cGUIMultiScreenButton::cScreenNavNode* node) {
  if (button == nullptr || group == nullptr) return;
  group->ActivateComponent(id);
  if (node != nullptr) {
    button->SetScreenNavNode(node);
  } else {
    button->ClearScreenNavNode();
  }
}

void HideChromeButton(GUI::cGUIComponentGroup* group, cGUIMultiScreenButton* button, std::int32_t id) {
  if (button == nullptr || group == nullptr) return;
  button->ClearScreenNavNode();
  group->DeactivateComponent(id, false);
}

}  // namespace

void cTabletScreenLayerHandler::ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node) {
  // Clearing the flag cancels a put-away still pending from an earlier HideBackButton.
  mBackLeaving = false;
  ShowChromeButton(mComponents, GetBack(), kBackId, node);
}

void cTabletScreenLayerHandler::HideBackButton() {
  HideChromeButton(mComponents, GetBack(), kBackId);
  // The button is only marked to leave here, and Update deactivates it once its component flags
  // drop.
  mBackLeaving = true;
}

void cTabletScreenLayerHandler::ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node) {
  mHomeLeaving = false;
  ShowChromeButton(mComponents, GetHome(), kHomeId, node);
}

void cTabletScreenLayerHandler::HideHomeButton() {
  HideChromeButton(mComponents, GetHome(), kHomeId);
  mHomeLeaving = true;
}

// Called each frame from Update. A leaving button gets Deactivated once it has neither kFlagActive
// nor kFlagProcessing, and its flag is then cleared so this happens once.
void cTabletScreenLayerHandler::PutAwayLeftButtons() {
  const auto putAway = [](cGUIMultiScreenButton* button, bool& leaving) {
    if (!leaving || button == nullptr) return;
    if ((button->GetFlags() & (GUI::cGUIComponent::kFlagActive | GUI::cGUIComponent::kFlagProcessing)) != 0)
      return;
    button->Deactivated();
    leaving = false;
  };
  putAway(GetHome(), mHomeLeaving);
  putAway(GetBack(), mBackLeaving);
}

// ---------------------------------------------------------------- edition chrome

RTI_DEFINE_CLASS(cTabletKZScreenLayerHandler)
void cTabletKZScreenLayerHandler::InitClass(cClassRTIBase* rti, cTabletKZScreenLayerHandler*) {
  RTI_ADD_PARENT(rti, cTabletScreenLayerHandler);
}

namespace {

// The skin layer of the default layers, else the GUI root's "Skin".
cLOMSkinLayerInterface* FindSkin() { return cLOMSkinLayerInterface::Find(); }

// Places the node at the world point (its parent's transform undone).
void PlaceAt(Jy::Fp::Transformable& node, const Jy::Point3_float& world) {
  // Only the translation elements (12 to 14) of the local matrix change, so its rotation and scale
  // stay. The dirty mark makes the world transform recompute.
  Jy::Point3_float local = world;
  if (node.parent != nullptr) {
    Jy::Matrix_float inverse;
    static_cast<const Jy::Fp::Space*>(node.parent)->worldMatrix().getInverse(inverse);
    local = inverse.transformPoint(world);
  }
  node.localMatrix.m[12] = local.x;
  node.localMatrix.m[13] = local.y;
  node.localMatrix.m[14] = local.z;
  node.setDirty(Jy::Fp::Space::dirtyTransform);
}

}  // namespace

void cTabletKZScreenLayerHandler::Initialize(Jy::LoadRepository&, cGraphicsLib*) {
  // Uses fixed paths and ignores the component prefix. Home is always made, while the title and
  // Back are made only when the movie has their nodes.
  CreateComponents("Root.Background.Title", "Root.Background.Home", "Root.Background.Back", false, false);
}

// Links the layer's landscape and portrait movies to the skin's movies as hosts before the base
// sets key priority and component events.
void cTabletKZScreenLayerHandler::PostInitialize() {
  mOwnBGState = 0;
  if (cLOMSkinLayerInterface* skin = FindSkin(); skin != nullptr && mLayer != nullptr) {
    if (skin->GetLandscapeMovie().get() != nullptr)
      mLayer->GetLandscapeMovie()->SetHostMovie(skin->GetLandscapeMovie().get());
    if (skin->GetPortraitMovie().get() != nullptr)
      mLayer->GetPortraitMovie()->SetHostMovie(skin->GetPortraitMovie().get());
  }
  cTabletScreenLayerHandler::PostInitialize();
}

void cTabletKZScreenLayerHandler::Activate(std::uint32_t flags) {
  cTabletScreenLayerHandler::Activate(flags);
  if (flags == cLOMScreenLayer::kReactivation) ChangeBGState(mOwnBGState);
  // The skin is started only when it is not already active, and it is given the chrome movie's
  // scene or null.
  if (cLOMSkinLayerInterface* skin = FindSkin(); skin != nullptr && !skin->IsSkinActive()) {
    skin->SetScene(mMovie.get() != nullptr ? mMovie->GetScene() : nullptr);
    skin->ActivateSkin();
  }
  // Markers are placed again on every activation, because the display may have changed while the
  // layer was down.
  SetResolution();
}

// Destroy also unlinks the skin's own movies from their hosts, while Deactivated keeps those links
// for the next activation.
void cTabletKZScreenLayerHandler::LeaveSkin(bool unlinkMovies) {
  if (cLOMSkinLayerInterface* skin = FindSkin()) {
    skin->DeactivateSkin();
    skin->SetScene(nullptr);
    if (unlinkMovies) {
      if (skin->GetLandscapeMovie().get() != nullptr) skin->GetLandscapeMovie()->SetHostMovie(nullptr);
      if (skin->GetPortraitMovie().get() != nullptr) skin->GetPortraitMovie()->SetHostMovie(nullptr);
    }
  }
  LeaveKeyboardChain();
}

void cTabletKZScreenLayerHandler::Deactivated() { LeaveSkin(false); }

void cTabletKZScreenLayerHandler::Destroy() { LeaveSkin(true); }

void cTabletKZScreenLayerHandler::SetMovie(cGUIJYMovie* movie) {
  cTabletScreenLayerHandler::SetMovie(movie);
  mTitleBackground.Set(mMovie, "Root.Background.Title.BG");
  mResolutionRoot.Set(mMovie, "Root.Background");
}

// Stores the state in both fields, and only the value-2 bit is read here: state 3 hides the title
// background and state 1 shows it.
void cTabletKZScreenLayerHandler::ChangeBGState(std::int32_t state) {
  mOwnBGState = state;
  mBGState = state;
  if (mTitleBackground.GetNode() == nullptr) return;
  if ((state & 2) != 0) {
    mTitleBackground.Hide();
  } else {
    mTitleBackground.Show();
  }
}

// Wide displays, at or above the threshold, get side margins, and tall ones, at or below its
// reciprocal, get top and bottom margins. Anything in between uses the full -1 to 1 range.
cTabletKZScreenLayerHandler::sSafeArea cTabletKZScreenLayerHandler::SafeAreaFor(float aspect) {
  if (aspect >= kAspect16By9Epsilon) return {-0.8974f, 0.8974f, 1.0f, -1.0f};
  if (aspect <= 1.0f / kAspect16By9Epsilon) return {-1.0f, 1.0f, 0.906f, -0.9316f};
  return {-1.0f, 1.0f, 1.0f, -1.0f};
}

void cTabletKZScreenLayerHandler::SetResolution() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  const float width = static_cast<float>(holder != nullptr ? holder->GetDisplayWidth() : 0);
  const float height = static_cast<float>(holder != nullptr ? holder->GetDisplayHeight() : 0);
  // A zero display height (or no param holder) is treated as aspect 1.
  const sSafeArea area = SafeAreaFor(height > 0.0f ? width / height : 1.0f);
  const bool shown = mMovie.get() != nullptr && mMovie->IsShown();
  auto* model = cGUIJYModelNode::AsModelNode(mResolutionRoot.GetNode());
  Jy::Fp::Scene* scene = shown ? mMovie->GetScene() : nullptr;
  const Jy::Fp::Camera* camera = scene != nullptr ? scene->currentCamera() : nullptr;
  if (model != nullptr && camera != nullptr) {
    // A portrait layout is detected by the chrome showing the layer's portrait movie, and then
    // "dummy_resolution_bottom" goes to the right and top corner.
    const bool portrait = mLayer != nullptr && mMovie.get() == mLayer->GetPortraitMovie().get();
    const struct {
      const char* name;
      float x, y;
    } markers[] = {
        {"dummy_resolution_top_left", area.left, area.top},
        {"dummy_resolution_bottom_left", area.left, area.bottom},
        {"dummy_resolution_top_right", area.right, area.top},
        {"dummy_resolution_bottom_right", area.right, area.bottom},
        {"dummy_resolution_top_center", 0.0f, area.top},
        {"dummy_resolution_bottom_center", 0.0f, area.bottom},
        {"dummy_resolution_top", area.left, area.top},
        {"dummy_resolution_bottom", portrait ? area.right : area.left, portrait ? area.top : area.bottom},
    };
    for (const auto& marker : markers) {
      Jy::Fp::Transformable* node = model->FindSpaceByName(marker.name);
      // Each marker found in the model is moved to the world point the camera unprojects from its
      // safe-area corner at depth -1. Markers the model lacks are skipped.
      if (node != nullptr) PlaceAt(*node, camera->unproject(Jy::Point3_float(marker.x, marker.y, -1.0f)));
    }
  }
  // The active screen is told after the markers move, so it can read their new places.
  if (mLayer != nullptr && mLayer->IsActive()) {
    if (cDelayedActivationScreen* screen = ActiveScreenHandler()) screen->OnResolutionChanged();
  }
  if (shown && mMovie->GetRoot() != nullptr) {
    // Invalidating and then validating forces the world matrices below the root to recompute now
    // rather than on a later frame.
    mMovie->GetRoot()->InvalidateWorldMatrix();
    mMovie->GetRoot()->ValidateWorldMatrix();
  }
}

// ---------------------------------------------------------------- sliding panels

RTI_DEFINE_CLASS(cTabletWOKScreenLayerHandler)
void cTabletWOKScreenLayerHandler::InitClass(cClassRTIBase* rti, cTabletWOKScreenLayerHandler*) {
  RTI_ADD_PARENT(rti, cTabletKZScreenLayerHandler);
  RTI_ADD_PARENT(rti, cTabletScreenLayerHandler);
}

namespace {

void PlayClip(const cGUIJYMovieNodeOwner& owner, const char* clip) {
  cGameGUIJYAnim* anim = owner.AsAnim();
  if (anim == nullptr) return;
  // The clip is picked by name through FindClip, and the anim is then set playing.
  anim->ActivateClip(anim->FindClip(clip));
  anim->SetPlaying(true);
}

void Rewind(const cGUIJYMovieNodeOwner& owner) {
  if (cGameGUIJYAnim* anim = owner.AsAnim()) anim->SetTime(0.0f);
}

}  // namespace

void cTabletWOKScreenLayerHandler::SetMovie(cGUIJYMovie* movie) {
  cTabletKZScreenLayerHandler::SetMovie(movie);
  mAnimHome.Set(mMovie, "Root.Background.AnimHome");
  mAnimBack.Set(mMovie, "Root.Background.AnimBack");
  mAnimPanel.Set(mMovie, "Root.Background.AnimPanel");
  // Both buttons start marked hidden, so the first Show of each plays its "in" clip.
  mHomeHidden = true;
  mBackHidden = true;
}

void cTabletWOKScreenLayerHandler::ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node) {
  // The base always shows the button. The "in" clip and the panel rewind happen only when the
  // button goes from hidden to shown, so a repeated Show does not replay them.
  cTabletKZScreenLayerHandler::ShowBackButton(node);
  if (!mBackHidden) return;
  mBackHidden = false;
  PlayClip(mAnimBack, "in");
  Rewind(mAnimPanel);
}

void cTabletWOKScreenLayerHandler::ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node) {
  cTabletKZScreenLayerHandler::ShowHomeButton(node);
  if (!mHomeHidden) return;
  mHomeHidden = false;
  PlayClip(mAnimHome, "in");
  Rewind(mAnimPanel);
}

void cTabletWOKScreenLayerHandler::HideBackButton() {
  // The "out" clip plays only when the button goes from shown to hidden.
  cTabletKZScreenLayerHandler::HideBackButton();
  if (mBackHidden) return;
  mBackHidden = true;
  PlayClip(mAnimBack, "out");
}

void cTabletWOKScreenLayerHandler::HideHomeButton() {
  cTabletKZScreenLayerHandler::HideHomeButton();
  if (mHomeHidden) return;
  mHomeHidden = true;
  PlayClip(mAnimHome, "out");
}

// ---------------------------------------------------------------- third-edition chrome

RTI_DEFINE_CLASS(cTabletJX3ScreenLayerHandler)
void cTabletJX3ScreenLayerHandler::InitClass(cClassRTIBase* rti, cTabletJX3ScreenLayerHandler*) {
  RTI_ADD_PARENT(rti, cTabletScreenLayerHandler);
}

void cTabletJX3ScreenLayerHandler::Initialize(Jy::LoadRepository&, cGraphicsLib*) {
  // The title and Back are always made here. mBG is bound from mMovie at this point, so the movie
  // must already be set.
  CreateComponents("Root.Title.Text", "Root.Home", "Root.Back", true, true);
  mBG.Set(mMovie, "Root.BG");
}

// Shows or hides the "Root.BG" node rather than playing an animation, and does nothing when the
// movie has no such node.
void cTabletJX3ScreenLayerHandler::UpdateBackgroundAnimation(bool play) {
  if (mBG.GetNode() == nullptr) return;
  if (play) {
    mBG.Show();
  } else {
    mBG.Hide();
  }
}

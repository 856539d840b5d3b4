/*
 * Holds a data-defined list of info panes on one layer and shows one focused pane at a time,
 * turned by a dial component, arrow buttons, stick, keys, gestures and an auto-advance timer.
 * SerializeCustom and AddPane build the pane screens, then Initialize loads the movies and
 * components, and PostInitialize binds nodes before Activate is used. State runs from kOff to
 * kWaiting, where Process waits to lock the screen spot. It then passes through kShowing into
 * kIdle and kScrolling, and back through kHiding. Each frame, Process updates input, components
 * and panes. UpdatePanes then recomputes the valid panes and the mask that makes the dial rebuild
 * its options. The dial calls back through SetFocusedPane, the active-pane list and
 * OnScrollStarted/OnScrollFinished.
 */
#include "menu/infopane/InfoPaneLayer.h"

#include <string>

#include "content/TableInfoHolder.h"
#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/RTIProperty.h"
#include "gui/components/Labels.h"
#include "gui/components/ScrollBar.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/scene/Scene.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/infopane/DescriptionPane.h"
#include "menu/infopane/InfoPane.h"
#include "menu/infopane/InfoPaneDialSwitch.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/OrientedScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/IndicatorHandler.h"
#include "online/OnlinePlayer.h"

void EnsureInfoPaneLinked() { EnsureDescriptionPaneLinked(); }

namespace {

// A touch ray hits a node when its intersection parameter is below this.
constexpr float kHitLimit = 1.5f;
// This value is passed to every arrow button and to the button set button.
constexpr float kArrowDelay = -0.5f;
// The right stick's directions.
constexpr std::int32_t kRightStickLeft = 28;
constexpr std::int32_t kRightStickRight = 29;
constexpr std::int32_t kRightStickUp = 30;
constexpr std::int32_t kRightStickDown = 31;

// Prefixes the message with the layer name and stops the program. This function never returns.
[[noreturn]] void LayerFatal(const GUI::cGUILayer& layer, const std::string& what) {
  const Jy::PureString name = layer.GetLayerName();
  const std::string reason =
      "info pane layer \"" + std::string(name.data, static_cast<std::size_t>(name.length)) + "\": " + what;
  JY_FATAL(reason.c_str());
}

// A negative length yields an empty string.
std::string Text(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length > 0 ? text.length : 0));
}

// Returns null when no layer is named "Screens" or when that layer is not a cLOMScreenLayer.
cLOMScreenLayer* ScreensLayer() {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(Jy::PureString("Screens"));
  if (layer.get() == nullptr) return nullptr;
  const cObjectPtr object(layer.get(), layer->GetClass());
  return object.mClass != nullptr && object.mClass->IsInstanceOf(&cLOMScreenLayer::s_ClassRTI)
             ? static_cast<cLOMScreenLayer*>(layer.get())
             : nullptr;
}

// The caller must have checked that the node is a struct. A missing key gives an empty string.
Jy::PureString TextValue(const Jy::ConfigNode& node, const char* key) {
  const Jy::ConfigValue* value = node.value.structure->findConfigValue(key);
  return value != nullptr ? value->text() : Jy::PureString();
}

}  // namespace

RTI_DEFINE_LAYER_CLASS(cInfoPaneLayer)
void cInfoPaneLayer::InitClass(cClassRTIBase* rti, cInfoPaneLayer*) {
  RTI_ADD_PARENT(rti, cLOMGUILayer);
  RTI_ADD_PROPERTY(rti, cInfoPaneLayer, "SupportOrientationChange", mSupportOrientationChange);
  RTI_ADD_PROPERTY(rti, cInfoPaneLayer, "Focusable", mFocusable);
  RTI_ADD_SETTER_PROPERTY(rti, cInfoPaneLayer, "LandscapeMovie", SetLandscapeMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cInfoPaneLayer, "PortraitMovie", SetPortraitMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cInfoPaneLayer, "Movie", SetMovieName);
  RTI_ADD_PROPERTY(rti, cInfoPaneLayer, "Indicator", mIndicatorClass);
  RTI_ADD_PROPERTY(rti, cInfoPaneLayer, "IndicatorMinSize", mIndicatorMinSize);
  RTI_ADD_PROPERTY(rti, cInfoPaneLayer, "ScrollBar", mScrollBarClass);
  RTI_ADD_PROPERTY(rti, cInfoPaneLayer, "DialSwitch", mDialClass);
  // The layer exposes its mView member as its cLOMInfoPaneInterface through PaneInterfaceOf.
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMInfoPaneInterface::s_ClassRTI, &PaneInterfaceOf),
                    false);
}

cObjectPtr cInfoPaneLayer::PaneInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMInfoPaneInterface* view = &static_cast<cInfoPaneLayer*>(object.mObject)->mView;
  return cObjectPtr(view, &cLOMInfoPaneInterface::s_ClassRTI);
}

// The default dial class applies when the data names no "DialSwitch".
cInfoPaneLayer::cInfoPaneLayer() : mDialClass("cInfoPaneDefaultDialSwitch"), mKeys(this), mView(this) {}

cInfoPaneLayer::~cInfoPaneLayer() { Destroy(); }

// The layer always refuses a menu host.
void cInfoPaneLayer::SetOwner(cLOMMenuObject*) {
  LayerFatal(*this, "is given a menu host: it belongs to the default layers");
}

void cInfoPaneLayer::SetLandscapeMovie(const Jy::PureString& name) {
  // The movie is only created here. Initialize loads it, and StartActivate picks between landscape
  // and portrait.
  mLandscape = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cInfoPaneLayer::SetPortraitMovie(const Jy::PureString& name) {
  mPortrait = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cInfoPaneLayer::SetMovieName(const Jy::PureString& name) {
  mPlain = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

cInfoPane* cInfoPaneLayer::HandlerOf(const GUI::cGUIScreen* screen) {
  // The static cast relies on every screen in mPanes having a cInfoPane handler, which
  // SerializeCustom checks before adding a pane.
  return screen != nullptr ? static_cast<cInfoPane*>(screen->GetHandler()) : nullptr;
}

cInfoPane* cInfoPaneLayer::GetFocusedHandler() const { return HandlerOf(mFocused); }

std::int32_t cInfoPaneLayer::IndexOfPane(const GUI::cGUIScreen* screen) const {
  for (std::int32_t i = 0; i < mPanes.count; ++i) {
    if (mPanes[i] == screen) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- panes from data

void cInfoPaneLayer::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // A pane entry that is not a struct is skipped.
  if (!node.value.isStruct()) return;
  const Jy::PureString movie = TextValue(node, "Movie");
  const Jy::PureString portrait = TextValue(node, "MovieP");
  const std::string pane = Text(GetLayerName()) + "." + Text(node.name);
  const std::string file = serializer != nullptr ? Text(serializer->GetCurrentFile()) : std::string("?");
  // "Movie" is required, and both paths are capped at kMoviePathCapacity. "MovieP" may be empty.
  if (movie.length <= 0 || movie.length > kMoviePathCapacity || portrait.length > kMoviePathCapacity)
    JY_FATAL(
        ("info pane " + pane + " in " + file + ": Movie is missing or a movie path is over 128 characters")
            .c_str());
  // A struct Handler is built by the serializer, and a text Handler names a registered class that
  // is created with defaults. Without a serializer, a struct Handler leaves the object empty and
  // ends in the fatal below.
  const Jy::ConfigValue* value = node.value.structure->findConfigValue("Handler");
  cObjectPtr object;
  if (value != nullptr && value->isStruct()) {
    if (serializer != nullptr) object = serializer->CreateObject("Handler", *value, &cInfoPane::s_ClassRTI);
  } else if (value != nullptr) {
    if (cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(value->text()))
      object = cls->CreateObject();
  }
  // The program's own data: a pane that is no pane cannot be shown.
  if (object.mObject == nullptr || object.mClass == nullptr ||
      !object.mClass->IsInstanceOf(&cInfoPane::s_ClassRTI))
    JY_FATAL(("info pane " + pane + " in " + file + ": its Handler is not a cInfoPane").c_str());
  if (const char* error = static_cast<cInfoPane*>(object.mObject)->ConfigurationError()) {
    // The message is copied into reason before the handler is destroyed, so it no longer depends
    // on error.
    const std::string reason = "info pane " + pane + " in " + file + ": " + error;
    object.mClass->DestroyObject(object);
    JY_FATAL(reason.c_str());
  }
  // A pane over the limit is destroyed and logged rather than made fatal.
  if (!AddPane(node.name, movie, portrait, static_cast<cInfoPane*>(object.mObject))) {
    object.mClass->DestroyObject(object);
    JY_LOG(log_gui, Jy::logError, "info pane %n in %n is refused: a layer takes at most %n panes",
           Jy::PureString(pane.c_str()), Jy::PureString(file.c_str()), kMaxPanes);
  }
}

bool cInfoPaneLayer::AddPane(const Jy::PureString& name, const Jy::PureString& movie,
                             const Jy::PureString& moviePortrait, cInfoPane* handler) {
  // The handler is given its index, which is its position in mPanes. IndexOfPane returns the same
  // number.
  if (mPanes.count >= kMaxPanes) return false;
  handler->SetLayer(this, mPanes.count);
  GUI::cGUIScreen* screen = nullptr;
  if (mSupportOrientationChange) {
    // With orientation support, each pane gets a screen that carries both the landscape and the
    // portrait movie.
    screen = new cOrientedScreen(handler, name, movie, moviePortrait, nullptr);
  } else {
    screen = new GUI::cGUIScreen(handler, name, movie, nullptr);
  }
  mPanes.add(screen);
  return true;
}

// ---------------------------------------------------------------- life cycle

void cInfoPaneLayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current();
  // The GUI parameters supply the scene that every movie and pane screen is initialised into.
  if (holder == nullptr) LayerFatal(*this, "initialised without the game's GUI parameters");
  mScene = &holder->GetScene();
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get(), mPlain.get()}) {
    if (movie != nullptr) movie->Initialize(repository, library, mScene);
  }
  // The plain movie wins over landscape. The portrait movie is swapped in only by StartActivate.
  mMovie = mPlain.get() != nullptr ? mPlain : mLandscape;
  if (mMovie.get() == nullptr) LayerFatal(*this, "has no movie");
  // A layer without panes is logged here, and Activate later returns early for it.
  if (mPanes.count == 0)
    JY_LOG(log_gui, Jy::logError, "info pane layer %n has no pane: it never shows", GetLayerName());
  for (GUI::cGUIScreen* pane : mPanes) pane->Initialize(repository, library, mScene);
  // Components are made after mMovie is chosen, because every component binds to nodes of that
  // movie.
  CreateComponents();
  mGroup.Initialize();
  // Each component that offers a touch input handler is registered with mTouch, which receives the
  // layer's touches and gestures.
  for (std::int32_t i = 0; i < mGroup.GetCount(); ++i) {
    GUI::cGUIComponent* component = mGroup.GetComponentByIndex(i);
    const cObjectPtr touch =
        cObjectPtr(component, component->GetClass()).GetInterface(&GUI::cGUITouchInputHandler::s_ClassRTI);
    if (touch.mObject != nullptr) static_cast<GUI::cGUITouchInputHandler*>(touch.mObject)->AddTo(&mTouch);
  }
}

void cInfoPaneLayer::CreateComponents() {
  const auto make = [&](const Jy::String& className, const char* path, std::int32_t id,
                        const cClassRTIBase* required) {
    // Each component's node sits at path under the pane box, gets id as its group id, and is
    // checked against required.
    return InfoPaneParts::MakeComponent(className, mGroup, mMovie, path, id, required);
  };
  if (mIndicatorClass.length > 0) {
    const cObjectPtr object =
        make(mIndicatorClass, "Root.PaneBox.Indicator", kIndicatorId, &cBasicGUIComponent::s_ClassRTI);
    mIndicator =
        static_cast<cIndicatorInterface*>(object.GetInterface(&cIndicatorInterface::s_ClassRTI).mObject);
    // An indicator class that lacks the indicator interface is fatal.
    if (mIndicator == nullptr) LayerFatal(*this, "its \"Indicator\" class offers no indicator interface");
    mIndicator->SetSizeLimit(mIndicatorMinSize);
  }
  const cObjectPtr dial =
      make(mDialClass, "Root.PaneBox.TouchArea", kDialId, &cInfoPaneDialSwitchBase::s_ClassRTI);
  mDial = static_cast<cInfoPaneDialSwitchBase*>(dial.mObject);
  mDial->SetLayer(this);
  if (mScrollBarClass.length > 0) {
    mScrollBar = static_cast<cGUIScrollBar*>(
        make(mScrollBarClass, "Root.PaneBox.ScrollBar", kScrollBarId, &cGUIScrollBar::s_ClassRTI).mObject);
    mScrollBar->SetPlayAnimOnDeactivate(false);
  }
  // The optional parts are made only when their node exists. Later uses look them up by id with
  // FindComponent first.
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.TableIcon"))
    new cTableIconComponent(&mGroup, mMovie, Jy::PureString("Root.PaneBox.TableIcon"), kTableIconId);
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.Header"))
    new cDynamicTextComponent(&mGroup, mMovie, Jy::PureString("Root.PaneBox.Header"), kHeaderId);
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.PanelName"))
    new cDynamicTextComponent(&mGroup, mMovie, Jy::PureString("Root.PaneBox.PanelName"), kPanelNameId);
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.ArrowLeft"))
    new cPressableGUIButton(&mGroup, mMovie, Jy::PureString("Root.PaneBox.ArrowLeft"), kArrowLeftId,
                            kArrowDelay);
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.ArrowRight"))
    new cPressableGUIButton(&mGroup, mMovie, Jy::PureString("Root.PaneBox.ArrowRight"), kArrowRightId,
                            kArrowDelay);
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.SkillzButton"))
    new cButtonSetButton(&mGroup, mMovie, Jy::PureString("Root.PaneBox.SkillzButton"), kSkillzId,
                         kArrowDelay);
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.ArrowUp"))
    new cPressableGUIButton(&mGroup, mMovie, Jy::PureString("Root.PaneBox.ArrowUp"), kArrowUpId, kArrowDelay);
  if (InfoPaneParts::NodeExists(mMovie, "Root.PaneBox.ArrowDown"))
    new cPressableGUIButton(&mGroup, mMovie, Jy::PureString("Root.PaneBox.ArrowDown"), kArrowDownId,
                            kArrowDelay);
}

void cInfoPaneLayer::Upload(Jy::UploadRepository& repository) {
  for (GUI::cGUIScreen* pane : mPanes) pane->Upload(repository);
}

void cInfoPaneLayer::PostInitialize() {
  mKeys.mPriority = kKeyPriority;
  mKeys.mId = kKeyId;
  if (mSupportOrientationChange) {
    // Both oriented movies are post-initialised, since either may be shown.
    for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get()}) {
      if (movie != nullptr) movie->PostInitialize();
    }
  } else {
    mMovie->PostInitialize();
  }
  mGroup.PostInitialize();
  mGroup.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<cInfoPaneLayer, &cInfoPaneLayer::OnComponentEvent>(
          *this));
  SetupNodes();
  // mTimer counts down to an automatic turn to the next pane.
  mTimer = kFirstAdvance;
  for (GUI::cGUIScreen* pane : mPanes) pane->PostInitialize();
  mState = kOff;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // The orientation is remembered here. StartActivate checks it again and swaps movies when
  // needed.
  mOrientation = static_cast<std::int8_t>(holder != nullptr ? holder->GetOrientation() : 0);
  mResume = false;
}

// Binds the named nodes of the current mMovie, and it runs again after every movie swap. Clearing
// mAnimationsReady makes StartActivate rebuild the dial's animations against the new nodes.
void cInfoPaneLayer::SetupNodes() {
  const struct {
    cGUIJYMovieNodeOwner* owner;
    const char* path;
  } nodes[] = {
      {&mAnim, "Root.Anim"},
      {&mPaneBox, "Root.PaneBox"},
      {&mTouchArea, "Root.PaneBox.TouchArea.Area"},
      {&mLeftTouchArea, "Root.PaneBox.LeftTouchArea.Area"},
      {&mRightTouchArea, "Root.PaneBox.RightTouchArea.Area"},
      {&mContentClip, "Root.PaneBox.ContentClipArea"},
      {&mHeaderClip, "Root.PaneBox.HeaderClipArea"},
      {&mListBoxClip, "Root.PaneBox.ListBoxClipArea"},
      {&mDummyLeft, "Root.PaneBox.DummySpaceLeft"},
      {&mDummyMain, "Root.PaneBox.DummySpaceMain"},
      {&mDummyRight, "Root.PaneBox.DummySpaceRight"},
      {&mFocusFrame, "Root.PaneBox.Focus"},
  };
  for (const auto& node : nodes) node.owner->Set(mMovie, Jy::PureString(node.path));
  mAnimationsReady = false;
}

void cInfoPaneLayer::OnOrientationChanged() {
  SetupNodes();
  for (std::int32_t i = 0; i < mGroup.GetCount(); ++i) {
    auto* component = dynamic_cast<cBasicGUIComponent*>(mGroup.GetComponentByIndex(i));
    // Only components that handle movie changes themselves are moved to the new movie.
    if (component != nullptr && component->AutoHandleMovieChange()) component->SetMovie(mMovie);
  }
}

void cInfoPaneLayer::Destroy() {
  HideMovie();
  mFocused = nullptr;
  mValidPanes.removeAll();
  mActivePanes.removeAll();
  // The layer deletes its pane screens, so the lists that share those pointers are cleared first.
  for (GUI::cGUIScreen* pane : mPanes) delete pane;
  mPanes.removeAll();
}

void cInfoPaneLayer::HideMovie() {
  if (mMovie.get() != nullptr && mMovie->GetRoot() != nullptr && mMovie->IsShown()) mMovie->Hide();
}

Jy::Fp::Transformable* cInfoPaneLayer::GetDummySpaceLeft() const {
  // A named dummy node is used when it exists. Otherwise the space of that name on the pane box
  // model is used, or null if neither exists.
  if (mDummyLeft.IsValid()) return mDummyLeft.AsSpace();
  cGUIJYModelNode* box = cGUIJYModelNode::AsModelNode(mPaneBox.GetNode());
  return box != nullptr ? box->FindSpaceByName(Jy::PureString("dummy_list_left")) : nullptr;
}

Jy::Fp::Transformable* cInfoPaneLayer::GetDummySpaceMain() const {
  if (mDummyMain.IsValid()) return mDummyMain.AsSpace();
  cGUIJYModelNode* box = cGUIJYModelNode::AsModelNode(mPaneBox.GetNode());
  return box != nullptr ? box->FindSpaceByName(Jy::PureString("dummy_list")) : nullptr;
}

Jy::Fp::Transformable* cInfoPaneLayer::GetDummySpaceRight() const {
  if (mDummyRight.IsValid()) return mDummyRight.AsSpace();
  cGUIJYModelNode* box = cGUIJYModelNode::AsModelNode(mPaneBox.GetNode());
  return box != nullptr ? box->FindSpaceByName(Jy::PureString("dummy_list_right")) : nullptr;
}

// ---------------------------------------------------------------- showing and hiding

void cInfoPaneLayer::Activate(std::uint32_t) {
  // A layer without panes has nothing to show (logged at its load).
  if (mPanes.count == 0) return;
  // Activate only asks to be shown. Process starts the layer from kWaiting once it holds the
  // screen spot. A layer that is hiding goes back to waiting.
  if (mState == kOff || mState == kHiding) mState = kWaiting;
}

void cInfoPaneLayer::LeaveFocusChain() {
  cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current();
  if (mFocusable && holder != nullptr) holder->GetFocusChain().RemoveHandler(&mKeys);
}

void cInfoPaneLayer::StartActivate() {
  if (mFocusable) {
    if (cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current()) {
      // Removing the handler first keeps it from being added twice.
      holder->GetFocusChain().RemoveHandler(&mKeys);
      holder->GetFocusChain().AddHandler(&mKeys);
    }
  }
  if (mSupportOrientationChange) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    const std::int32_t orientation = holder != nullptr ? holder->GetOrientation() : 0;
    // Values 0 to 3 are allowed, and odd values choose the portrait movie.
    if (orientation < 0 || orientation > 3) LayerFatal(*this, "an orientation outside 0 to 3");
    mOrientation = static_cast<std::int8_t>(orientation);
    const Jy::SharedPointer<cGUIJYMovie>& wanted = (orientation & 1) != 0 ? mPortrait : mLandscape;
    if (wanted.get() != nullptr && wanted.get() != mMovie.get()) {
      // The old movie is hidden before the swap. OnOrientationChanged then rebinds the nodes and
      // components to the new one.
      HideMovie();
      mMovie = wanted;
      OnOrientationChanged();
    }
  }
  if (!mMovie->IsShown()) mMovie->Show();
  // UpdatePanes runs first to fill mValidPanes, so the first valid pane can take focus when none
  // is set.
  UpdatePanes(0.0f);
  if (mFocused == nullptr) {
    if (mValidPanes.count > 0)
      mFocused = mValidPanes[0];
    else if (mPanes.count > 0)
      mFocused = mPanes[0];
  }
  // A mask of 0 differs from any non-empty option mask, which forces the dial to rebuild its
  // options and move onto the focused pane. With panes 0 and 2 in use, mOptionMask is 5.
  mDial->CheckOptions(0);
  if (mIndicator != nullptr) {
    mIndicator->SetSize(mPanes.count);
    mIndicator->SetSelected(IndexOfPane(mFocused));
  }
  mGroup.Activate();
  // The dial builds its animations once per movie, after the movie has been processed once at time
  // zero.
  if (!mAnimationsReady) {
    mAnimationsReady = true;
    mMovie->Process(0.0f);
    mDial->InitAnimations(mPaneBox);
  }
  PlayClip("in");
  mMovie->Process(0.0f);
  // The focused pane is activated before keyboard focus is checked, so OnLoseKeyboardFocus reaches
  // a live pane and hides the focus frame.
  if (mFocused != nullptr) {
    mFocused->Activate(1);
    if (cInfoPane* focused = GetFocusedHandler()) focused->OnFocused();
  }
  if (!mKeys.HasFocus()) OnLoseKeyboardFocus();
  // The button set button, when present, is deactivated right after the group activates.
  if (GUI::cGUIComponent* skillz =
          mGroup.FindComponent(kSkillzId) != -1 ? mGroup.GetComponent(kSkillzId) : nullptr)
    skillz->Deactivated();
}

// A missing animation node or clip makes this a no-op.
void cInfoPaneLayer::PlayClip(const char* clip) {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim == nullptr) return;
  const std::int32_t index = anim->FindClip(Jy::PureString(clip));
  if (index < 0) return;
  anim->ActivateClip(index);
  anim->SetPlaying(true);
}

bool cInfoPaneLayer::AnimPlaying() const {
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  return anim != nullptr && anim->IsPlaying();
}

void cInfoPaneLayer::StartOut() {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  // If the "in" clip is still playing when hiding starts, it is reversed from where it is instead
  // of jumping to "out".
  if (anim != nullptr && anim->IsPlaying()) {
    anim->InvertClip(anim->GetCurrentClip());
  } else {
    PlayClip("out");
  }
}

void cInfoPaneLayer::FinishActivePanes(bool keepFocused) {
  for (GUI::cGUIScreen* pane : mActivePanes) {
    // With keepFocused set, the focused pane is skipped.
    if (keepFocused && pane == mFocused) continue;
    if (pane->IsActive()) pane->Deactivated();
  }
  mActivePanes.removeAll();
}

void cInfoPaneLayer::Deactivate(std::uint32_t) {
  mResume = false;
  // A layer that is already off or hiding is left alone. A waiting layer is switched straight off
  // and gives up its spot.
  if (mState == kOff || mState == kHiding) return;
  if (mState == kWaiting) {
    if (cLOMScreenLayer* screens = ScreensLayer()) screens->UnlockInfoPaneSpot(this);
    mState = kOff;
    return;
  }
  // The auto-advance countdown restarts for the next showing.
  mTimer = kFirstAdvance;
  if (mActivePanes.count > 0) {
    FinishActivePanes(true);
    if (mFocused != nullptr) mFocused->Deactivate(1);
  }
  StartOut();
  mGroup.Deactivate();
  mState = kHiding;
}

// Finishes the hide. Process calls it once the out clip ends.
void cInfoPaneLayer::Deactivated() {
  if (mState == kOff) return;
  if (mFocused != nullptr && mFocused->IsActive()) mFocused->Deactivated();
  mGroup.Deactivated();
  HideMovie();
  if (cLOMScreenLayer* screens = ScreensLayer()) screens->UnlockInfoPaneSpot(this);
  LeaveFocusChain();
  mState = kOff;
}

void cInfoPaneLayer::GetActiveExternalNavNodes(tLOMAutoNavList& list) {
  // The external nav nodes are offered only while idle, and the list's capacity is respected.
  if (mState != kIdle) return;
  for (const std::int32_t id : {kArrowLeftId, kArrowRightId, kArrowUpId, kArrowDownId}) {
    if (mGroup.FindComponent(id) == -1) continue;
    GUI::cGUIComponent* component = mGroup.GetComponent(id);
    const cObjectPtr nav =
        cObjectPtr(component, component->GetClass()).GetInterface(&cLOMAutoNavInterfaceBase::s_ClassRTI);
    if (nav.mObject != nullptr && list.count < list.capacity)
      list.add(static_cast<cLOMAutoNavInterfaceBase*>(nav.mObject));
  }
  if (cInfoPane* focused = GetFocusedHandler()) focused->GetActiveExternalNavNodes(list);
}

void cInfoPaneLayer::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // Activated arrow events turn the panes as user actions.
  if (event != GUI::kEventActivated) return;
  if (componentId == kArrowRightId) OnNextPane(true);
  if (componentId == kArrowLeftId) OnPrevPane(true);
}

// ---------------------------------------------------------------- every frame

void cInfoPaneLayer::Process(float dt) {
  // Input and pane updates run in every state after kWaiting.
  if (mState > kWaiting) {
    mTouch.Update(dt);
    mGroup.Update(dt);
    // Active panes that finished deactivating during their update are dropped from the list.
    for (std::int32_t i = 0; i < mActivePanes.count;) {
      GUI::cGUIScreen* pane = mActivePanes[i];
      if (pane->IsActive()) pane->Update(dt);
      if (!pane->IsActive()) {
        mActivePanes.removeArrayAt(i, 1);
      } else {
        ++i;
      }
    }
    // A focused pane that went inactive loses focus.
    if (mFocused != nullptr) {
      if (mFocused->IsActive())
        mFocused->Update(dt);
      else
        mFocused = nullptr;
    }
  }
  switch (mState) {
    case kOff:
      return;
    case kWaiting: {
      cLOMScreenLayer* screens = ScreensLayer();
      // The layer waits while the spot is locked by another layer or while the orientation is
      // changing.
      if (screens == nullptr || !screens->LockInfoPaneSpot(this) || GUI::gGUI.IsChangingOrientation()) return;
      mContextId = gActiveTableID;
      StartActivate();
      cInfoPane* focused = GetFocusedHandler();
      // A focused pane with its own icon keeps it, and otherwise the icon follows the table.
      if (focused == nullptr || !focused->HasIconOverride()) SetTableIcon(mContextId);
      mState = kShowing;
      break;
    }
    case kShowing:
      // During the in clip, the focused pane's world matrix is refreshed so it follows the sliding
      // box.
      if (mFocused != nullptr && mFocused->GetMovie()->GetRoot() != nullptr)
        cGUIJYMovieNodeOwner::InvalidateWorldMatrix(mFocused->GetMovie()->GetRoot());
      if (!AnimPlaying()) mState = kIdle;
      break;
    case kScrolling:
      // While scrolling, the indicator tracks the dial's position within its period.
      if (mIndicator != nullptr) mIndicator->SetPosition(mDial->GetPosition(), mDial->GetPeriod());
      break;
    case kHiding:
      if (AnimPlaying()) break;
      Deactivated();
      // mResume, which is set by PrepareForOrientationChange, sends the layer back to waiting so
      // it shows again in the new orientation.
      mState = mResume ? kWaiting : kOff;
      mResume = false;
      // The return skips UpdatePanes because the layer was just torn down.
      return;
    default:
      break;
  }
  UpdatePanes(dt);
}

void cInfoPaneLayer::UpdateIconFromTable() {
  cInfoPane* focused = GetFocusedHandler();
  if (focused == nullptr || !focused->HasIconOverride()) SetTableIcon(mContextId);
}

void cInfoPaneLayer::UpdatePanes(float dt) {
  // A change of active table refreshes the icon.
  if (gActiveTableID != mContextId) {
    mContextId = gActiveTableID;
    UpdateIconFromTable();
  }
  mValidPanes.removeAll();
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  const bool online = player != nullptr && player->IsUserOnline();
  const std::int32_t tableIndex = gTableInfoHolder.FindTableInfoByContextID(gActiveTableID);
  std::uint32_t mask = 0;
  for (std::int32_t i = 0; i < mPanes.count; ++i) {
    cInfoPane* pane = HandlerOf(mPanes[i]);
    if (pane == nullptr) continue;
    pane->ProcessPane(online, gActiveTableID, tableIndex);
    if (!pane->IsDataValid()) continue;
    mValidPanes.add(mPanes[i]);
    // Pane i sets bit i modulo 32. The focused pane's bit is also set even if its data is invalid.
    // With 3 panes where 0 and 2 are valid and pane 1 is focused, the mask is 7.
    mask |= 1u << (static_cast<std::uint32_t>(i) % 32u);
  }
  const std::int32_t focusedIndex = IndexOfPane(mFocused);
  if (focusedIndex >= 0) mask |= 1u << (static_cast<std::uint32_t>(focusedIndex) % 32u);
  // The dial is rebuilt only while the movie is shown and the dial is active. StartActivate calls
  // CheckOptions directly.
  if (mMovie->IsShown() && mDial->HasFlags(GUI::cGUIComponent::kFlagActive)) mDial->CheckOptions(mask);
  cInfoPane* focused = GetFocusedHandler();
  // A focused pane whose data went invalid is turned away from automatically.
  if (focused != nullptr && !focused->IsDataValid()) OnNextPane(false);
  // The indicator and the timer run only while idle.
  if (mState != kIdle) return;
  focused = GetFocusedHandler();
  if (mIndicator != nullptr) mIndicator->SetLoading(focused != nullptr && focused->IsLoading());
  if (mTimer > 0.0f) {
    mTimer -= dt;
    // An automatic turn does not reset mTimer. It stays at or below zero until a user turn, a
    // stick press, a taken gesture or Deactivate sets it again.
    if (mTimer <= 0.0f) OnNextPane(false);
  }
}

// ---------------------------------------------------------------- turning

void cInfoPaneLayer::OnNextPane(bool user) {
  // Turning needs at least one valid pane. While idle it starts a scroll, and while scrolling it
  // adds a further step to the dial. Other states ignore it.
  if (mValidPanes.count == 0) return;
  if (mState == kIdle) {
    OnScrollStarted(user);
    mDial->Next();
  } else if (mState == kScrolling) {
    mDial->Next();
  }
}

void cInfoPaneLayer::OnPrevPane(bool user) {
  if (mValidPanes.count == 0) return;
  if (mState == kIdle) {
    OnScrollStarted(user);
    mDial->Prev();
  } else if (mState == kScrolling) {
    mDial->Prev();
  }
}

void cInfoPaneLayer::OnScrollStarted(bool user) {
  HideScrollbar();
  mUserScroll = user;
  // Only user turns restart the auto-advance countdown.
  if (user) mTimer = kNextAdvance;
  mState = kScrolling;
  // The focused pane is switched into dial mode so it can slide out.
  if (mFocused != nullptr) mFocused->Activate(cInfoPane::kModeDial);
}

bool cInfoPaneLayer::SetFocusedPane(GUI::cGUIScreen* screen) {
  // Returns false when the screen already has focus. The dial then plays no sound.
  if (screen == mFocused) return false;
  if (mFocused != nullptr) {
    // The old focus joins the active list, so it is still updated and rendered while it slides
    // away.
    AddToActivePanes(mFocused);
    if (cInfoPane* old = GetFocusedHandler()) old->OnFocusLost();
  }
  mFocused = screen;
  if (screen != nullptr) {
    RemoveFromActivePanes(screen);
    cInfoPane* pane = HandlerOf(screen);
    if (pane != nullptr) pane->OnFocused();
    // While scrolling, the indicator is left for Process and OnScrollFinished to update.
    if (mState != kScrolling && mIndicator != nullptr && pane != nullptr) {
      mIndicator->SetSelected(IndexOfPane(screen));
      mIndicator->SetLoading(pane->IsLoading());
    }
  } else {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    if (holder != nullptr) {
      const Jy::Ucs2& empty = holder->GetEmptyText();
      // With no focus, the header shows the GUI's empty text.
      SetHeaderText(Jy::PureUcs2(empty.data, empty.length), false);
    }
    if (mState != kScrolling && mIndicator != nullptr) {
      mIndicator->SetSelected(-1);
      mIndicator->SetLoading(false);
    }
  }
  return true;
}

void cInfoPaneLayer::AddToActivePanes(GUI::cGUIScreen* screen) {
  if (screen == nullptr) return;
  // A screen is never listed twice.
  for (GUI::cGUIScreen* pane : mActivePanes) {
    if (pane == screen) return;
  }
  mActivePanes.add(screen);
}

void cInfoPaneLayer::RemoveFromActivePanes(GUI::cGUIScreen* screen) {
  for (std::int32_t i = 0; i < mActivePanes.count; ++i) {
    if (mActivePanes[i] == screen) {
      mActivePanes.removeArrayAt(i, 1);
      return;
    }
  }
}

// Called by the dial when a scroll ends.
void cInfoPaneLayer::OnScrollFinished() {
  mState = kIdle;
  // The focused pane is taken out of the list first, so the loop deactivates only the panes that
  // slid away.
  RemoveFromActivePanes(mFocused);
  for (GUI::cGUIScreen* pane : mActivePanes) {
    pane->Deactivate(cInfoPane::kModeDial);
    if (pane->IsActive()) pane->Deactivated();
  }
  // A focused pane that went inactive during the scroll is activated again in dial mode.
  if (mFocused != nullptr && !mFocused->IsActive()) mFocused->Activate(cInfoPane::kModeDial);
  mActivePanes.removeAll();
  UpdateIconFromTable();
  cInfoPane* focused = GetFocusedHandler();
  if (focused != nullptr) focused->TouchActivationFinished();
  // Snaps the dial onto the focused pane's option.
  mDial->UpdateDialPos_Silent(mFocused, false);
  if (mIndicator != nullptr) {
    mIndicator->SetPosition(mDial->GetPosition(), mDial->GetPeriod());
    mIndicator->SetLoading(focused != nullptr && focused->IsLoading());
    mIndicator->OnScrollFinished();
  }
}

// ---------------------------------------------------------------- forwards

void cInfoPaneLayer::SetTableIcon(std::int32_t contextId) {
  // Each forward does nothing when its component was not created.
  if (mGroup.FindComponent(kTableIconId) == -1) return;
  static_cast<cTableIconComponent*>(mGroup.GetComponent(kTableIconId))->SetTableID(contextId);
}

void cInfoPaneLayer::SetTableIcon(Jy::Texture* texture) {
  if (mGroup.FindComponent(kTableIconId) == -1) return;
  static_cast<cTableIconComponent*>(mGroup.GetComponent(kTableIconId))->SetTexture(texture);
}

void cInfoPaneLayer::SetHeaderText(const Jy::PureUcs2& text, bool force) {
  if (mGroup.FindComponent(kHeaderId) == -1) return;
  auto* header = static_cast<cDynamicTextComponent*>(mGroup.GetComponent(kHeaderId));
  if (force)
    header->ForceText(text);
  else
    header->SetText(text);
}

void cInfoPaneLayer::SetPanelNameText(const Jy::PureUcs2& text, bool force) {
  if (mGroup.FindComponent(kPanelNameId) == -1) return;
  auto* name = static_cast<cDynamicTextComponent*>(mGroup.GetComponent(kPanelNameId));
  if (force)
    name->ForceText(text);
  else
    name->SetText(text);
}

void cInfoPaneLayer::HideScrollbar() {
  if (mScrollBar != nullptr) mScrollBar->SetTarget(nullptr);
}

// ---------------------------------------------------------------- input

bool cInfoPaneLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  const std::int32_t code = event.button;
  // A held left or right stick is not consumed, so it cannot turn repeatedly.
  if (code == kRightStickLeft || code == kRightStickRight) {
    if (event.IsHeld()) return false;
    if (code == kRightStickLeft)
      OnPrevPane(true);
    else
      OnNextPane(true);
    return true;
  }
  if (code == kRightStickUp || code == kRightStickDown) {
    if (mState == kIdle && mFocused != nullptr) {
      // Up and down on the right stick are remapped to directional buttons for the focused pane,
      // only while idle, and are always consumed.
      event.button = code == kRightStickUp ? GUI::eButton::up : GUI::eButton::down;
      mFocused->OnButtonEvent(event);
      mTimer = kNextAdvance;
    }
    return true;
  }
  return false;
}

bool cInfoPaneLayer::OnKeyEvent(GUI::sButtonEventData& event) {
  cInfoPane* focused = GetFocusedHandler();
  // The focused pane gets the key first. Left and right turn the panes only while idle.
  if (focused != nullptr && focused->OnKeyEvent(event)) return true;
  if (mState != kIdle) return false;
  if (event.button == GUI::eButton::right) {
    OnNextPane(true);
    return true;
  }
  if (event.button == GUI::eButton::left) {
    OnPrevPane(true);
    return true;
  }
  return mFocused != nullptr && mFocused->OnButtonEvent(event);
}

void cInfoPaneLayer::OnGainKeyboardFocus() {
  if (cInfoPane* focused = GetFocusedHandler()) focused->OnGainKeyboardFocus();
  if (mFocusFrame.IsValid()) mFocusFrame.Show();
}

void cInfoPaneLayer::OnLoseKeyboardFocus() {
  if (cInfoPane* focused = GetFocusedHandler()) focused->OnLoseKeyboardFocus();
  if (mFocusFrame.IsValid()) mFocusFrame.Hide();
}

bool cInfoPaneLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  // With fewer than two panes there is nothing to turn, so touches are not taken.
  if (mPanes.count < 2 || mState == kOff || mState == kWaiting) return false;
  const Jy::Fp::Camera* camera = mScene != nullptr ? mScene->currentCamera() : nullptr;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (camera == nullptr || holder == nullptr) return false;
  GUI::cGUIInput::ConvertTouchTo(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  bool taken = false;
  if (mFocused != nullptr) taken = mFocused->OnTouchEvent(event);
  // mTouch always receives the touch, because it is called before the result of the focused pane
  // is checked.
  return mTouch.OnTouch(event) || taken;
}

void cInfoPaneLayer::ConvertToScene(GUI::sGestureData& gesture) const {
  const Jy::Fp::Camera* camera = mScene != nullptr ? mScene->currentCamera() : nullptr;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (camera == nullptr || holder == nullptr) return;
  GUI::cGUIInput::ConvertTouchTo(gesture, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
}

bool cInfoPaneLayer::TurnOnGesture(const cGUIJYMovieNodeOwner& area, const GUI::sGestureData& gesture) const {
  if (!area.IsValid() || !area.IsVisible()) return false;
  // The gesture ray must hit the visible area with an intersection parameter below kHitLimit.
  return area.IntersectSegmentMin(
             Jy::Point3_float(gesture.rayOrigin[0], gesture.rayOrigin[1], gesture.rayOrigin[2]),
             Jy::Vector3_float(gesture.rayDirection[0], gesture.rayDirection[1], gesture.rayDirection[2])) <
         kHitLimit;
}

void cInfoPaneLayer::OnGestureEvent(GUI::sGestureData& gesture) {
  // The side areas are tested before the state check. OnPrevPane and OnNextPane themselves ignore
  // states other than idle and scrolling.
  if (TurnOnGesture(mLeftTouchArea, gesture)) {
    OnPrevPane(true);
    return;
  }
  if (TurnOnGesture(mRightTouchArea, gesture)) {
    OnNextPane(true);
    return;
  }
  if (mState == kOff || mState == kWaiting) return;
  ConvertToScene(gesture);
  mTouch.OnGesture(gesture);
  if (mFocused == nullptr) return;
  const bool before = gesture.IsTaken();
  mFocused->OnGestureEvent(gesture);
  // A gesture that the focused pane newly takes restarts the auto-advance countdown.
  if (!before && gesture.IsTaken()) mTimer = kNextAdvance;
}

// ---------------------------------------------------------------- orientation

void cInfoPaneLayer::PrepareForOrientationChange() {
  if (mState == kOff) return;
  // A waiting layer only gives up its spot and stays waiting, so it shows again afterwards.
  if (mState == kWaiting) {
    if (cLOMScreenLayer* screens = ScreensLayer()) screens->UnlockInfoPaneSpot(this);
    return;
  }
  // A hide that is already heading to off is left to finish.
  if (mState == kHiding && !mResume) return;
  FinishActivePanes(true);
  StartOut();
  mGroup.Deactivate();
  mState = kHiding;
  // The layer hides with resume set, so Process brings it back to waiting after the out clip.
  mResume = true;
}

void cInfoPaneLayer::BeReadyForOrientationChangeNow() {
  LeaveFocusChain();
  mGroup.Deactivated();
  if (mFocused != nullptr && mFocused->IsActive()) mFocused->Deactivated();
  FinishActivePanes(false);
  HideMovie();
  // Ends any hide at once. The layer returns to waiting unless it was off or going off.
  mState = (mState == kHiding && !mResume) || mState == kOff ? kOff : kWaiting;
}

// ---------------------------------------------------------------- drawing

void cInfoPaneLayer::PreRender() {
  if (mMovie.get() == nullptr || mMovie->GetRoot() == nullptr || !mMovie->IsShown()) return;
  // The layer movie is advanced here, so the pane box and dummy spaces are current before the
  // panes pre-render.
  mMovie->Process(GUI::gGUI.GetFrameTime());
  const bool moving = AnimPlaying();
  const auto prerender = [moving](GUI::cGUIScreen* pane) {
    cGUIJYMovieNode* root = pane->GetMovie().get() != nullptr ? pane->GetMovie()->GetRoot() : nullptr;
    // Panes sit on the sliding box: they follow it while it moves.
    if (moving && root != nullptr && root->IsVisible()) cGUIJYMovieNodeOwner::InvalidateWorldMatrix(root);
    pane->PreRender();
  };
  for (GUI::cGUIScreen* pane : mActivePanes) prerender(pane);
  if (mFocused != nullptr) prerender(mFocused);
}

// The focused pane is drawn after the panes sliding away.
void cInfoPaneLayer::Render() {
  for (GUI::cGUIScreen* pane : mActivePanes) pane->Render();
  if (mFocused != nullptr) mFocused->Render();
}

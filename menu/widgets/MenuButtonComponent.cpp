/*
 * Menu button widgets built on movie nodes. Each widget finds its named nodes in SetupNodes, and
 * on Activate poses the "in" clip and either waits out a start delay or shows at once. Update then
 * moves a small animation state along until the clip stops, and only after that are touches
 * enabled. Helpers in the anonymous namespace pose and play clips, hit-test touch rays against an
 * area node, and run the focus clips of the menu-set widgets. The caption button resolves caption
 * and tooltip text from string-table keys set by script, and the chooser cycles a list of option
 * keys by fading out, swapping the option and fading back in over several updates.
 */
#include "menu/widgets/MenuButtonComponent.h"

#include <cstring>

#include "gui/GUI.h"
#include "gui/RTIProperty.h"
#include "gui/SQDelegate.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/widgets/AutoNavInterfaceOf.h"
#include "menu/widgets/ButtonTooltip.h"

namespace {

// Looks up the sound for a GUI sound slot in the global GUI sound table.
Sfx SoundOf(std::int32_t slot) { return gGUISFX.GetSlot(slot); }

// Every widget's OnGesture treats only a finished tap or the end of a drag as a press and ignores
// all other gesture types.
bool IsTapOrDragEnd(const GUI::sGestureData& gesture) {
  return gesture.type == GUI::sGestureData::kTap || gesture.type == GUI::sGestureData::kDragEnd;
}

bool HitsArea(const cGUIJYMovieNodeOwner& area, const GUI::sTouchEventData& event) {
  // There is no hit when the area node is missing or the event carries no ray.
  if (!area.IsValid() || (event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
  const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
  const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
  // The ray is taken as a segment from its origin along its direction, and a returned value below
  // 1.5 counts as a hit.
  return area.IntersectSegmentMin(origin, along) < 1.5f;
}

void SetTextAlpha(const cGUIJYMovieNodeOwner& text, float alpha) {
  // Only a text node takes the alpha; any other node stays as it was.
  if (cRenderableTextObject* object = text.AsText()) object->SetAlpha(alpha);
}

// The anim node posed at the start or end of a named clip, not playing.
void Pose(const cGUIJYMovieNodeOwner& owner, const char* clip, bool end, std::int32_t* index) {
  cGameGUIJYAnim* anim = owner.AsAnim();
  if (anim == nullptr) return;
  const std::int32_t found = anim->FindClip(Jy::PureString(clip));
  // The index is written even when the clip is missing, so the caller's record holds the negative
  // result.
  if (index != nullptr) *index = found;
  if (found < 0) return;
  anim->ActivateClip(found);
  // When end is true the clip is posed at its to-time, otherwise at its from-time, and playback is
  // stopped.
  anim->SetTime(end ? anim->GetToTime() : anim->GetFromTime());
  anim->SetPlaying(false);
}

// Plays a named clip from its start; a missing clip changes nothing.
void Play(const cGUIJYMovieNodeOwner& owner, const char* clip, bool loop) {
  cGameGUIJYAnim* anim = owner.AsAnim();
  if (anim == nullptr) return;
  const std::int32_t found = anim->FindClip(Jy::PureString(clip));
  if (found < 0) return;
  // Looping is set before the clip is activated and started.
  anim->SetLoop(loop);
  anim->ActivateClip(found);
  anim->SetPlaying(true);
}

bool Playing(const cGUIJYMovieNodeOwner& owner) {
  const cGameGUIJYAnim* anim = owner.AsAnim();
  // A node without an anim counts as not playing, so any Update state that waits on the clip moves
  // on in the same update.
  return anim != nullptr && anim->IsPlaying();
}

// Shown in a shown movie and not hidden.
bool Visible(const cGUIJYMovieNodeOwner& owner) {
  const cGUIJYMovieNode* node = owner.GetNode();
  return node != nullptr && owner.GetMovie().get() != nullptr && owner.GetMovie()->IsShown() &&
         node->IsVisible();
}

void HideByConfig(const cGUIJYMovieNodeOwner& owner) {
  // Besides hiding the node, this sets its kFlagHiddenByConfig flag. SetupNodes uses it for nodes
  // that only specific calls in this file show again.
  owner.Hide();
  if (cGUIJYMovieNode* node = owner.GetNode()) node->SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
}

Jy::Matrix_float WorldOf(const cGUIJYMovieNodeOwner& owner) {
  // The world matrix is validated first, so the rectangle read below holds the node's current
  // transform.
  if (cGUIJYMovieNode* node = owner.GetNode()) node->ValidateWorldMatrix();
  // An area node's rectangle is tried first, then a text node's rectangle, and the identity matrix
  // is the fallback.
  if (const cGUIJYRectangleAreaNode* area = owner.AsArea()) {
    if (area->GetRectangle() != nullptr) return area->GetRectangle()->worldMatrix();
  }
  if (const auto* text = dynamic_cast<const cGUIJYTextNode*>(owner.GetNode())) {
    if (text->GetRectangle() != nullptr) return text->GetRectangle()->worldMatrix();
  }
  return Jy::Matrix_float::identity;
}

// Gives an area node's width and height, or a text rectangle's width and length, or (0, 0) for any
// other node.
Jy::Point2_float SizeOf(const cGUIJYMovieNodeOwner& owner) {
  if (const cGUIJYRectangleAreaNode* area = owner.AsArea())
    return Jy::Point2_float(area->GetWidth(), area->GetHeight());
  if (const auto* text = dynamic_cast<const cGUIJYTextNode*>(owner.GetNode())) {
    if (const Jy::Fp::Transformable_MaxRectangle* r = text->GetRectangle())
      return Jy::Point2_float(r->width, r->length);
  }
  return Jy::Point2_float(0.0f, 0.0f);
}

// The start of the in animation: "Anim" at the start of "in"; with a
// delay the node hides and the countdown starts (true: waiting), without
// one it shows at once posed at the end of "in".
bool StartIn(const cGUIJYMovieNodeOwner& node, const cGUIJYMovieNodeOwner& anim, float delay,
             float& countdown, std::int32_t* clip) {
  // The clip is posed at its start even when there is a delay, so the clip index is recorded and
  // the clip plays from its start once the delay runs out.
  Pose(anim, "in", false, clip);
  if (delay > cMenuButtonComponent::kNoDelay) {
    countdown = delay;
    node.Hide();
    return true;
  }
  // With no delay the in clip is skipped by posing it at its end, so nothing plays and Update's
  // next check finds it stopped.
  Pose(anim, "in", true, clip);
  node.Show();
  return false;
}

// One update of the start delay: true when it runs out now, the node
// shown and "Anim" playing.
bool DelayRunsOut(GUI::cGUIComponent& widget, const cGUIJYMovieNodeOwner& node,
                  const cGUIJYMovieNodeOwner& anim, float& countdown, float dt) {
  // The processing flag is set again on every waiting frame. This keeps the caption button's
  // OnButtonEvent refusing presses.
  widget.SetFlags(GUI::cGUIComponent::kFlagProcessing);
  // The countdown is not reduced on the final frame. For example, a 0.05 delay at dt 0.02 goes
  // 0.03, then 0.01, and the third frame shows the node.
  if (dt > countdown) {
    node.Show();
    if (cGameGUIJYAnim* a = anim.AsAnim()) a->SetPlaying(true);
    return true;
  }
  countdown -= dt;
  return false;
}

// The menu-set widgets' focus: "Anim" plays clip 0 while focused, clip 1
// otherwise; only an active widget animates and reports the focus.
void PlayMenuSetClip(const cGUIJYMovieNodeOwner& owner, std::int32_t clip) {
  if (cGameGUIJYAnim* anim = owner.AsAnim()) {
    anim->ActivateClip(clip);
    anim->SetPlaying(true);
  }
}

void MenuSetFocused(GUI::cGUIComponent& widget, const cGUIJYMovieNodeOwner& anim) {
  // A second focus call does nothing. The flag is set even when the widget is inactive, so no clip
  // plays and no event is sent, but the focus is still remembered.
  if (widget.HasFlags(GUI::cGUIComponent::kFlagFocused)) return;
  widget.SetFlags(GUI::cGUIComponent::kFlagFocused);
  if (!widget.HasFlags(GUI::cGUIComponent::kFlagActive)) return;
  PlayMenuSetClip(anim, 0);
  widget.GenerateEvent(GUI::kEventFocused);
}

void MenuSetFocusLost(GUI::cGUIComponent& widget, const cGUIJYMovieNodeOwner& anim) {
  // The focus flag is always cleared, but clip 1 plays only while the widget is active.
  widget.ClearFlags(GUI::cGUIComponent::kFlagFocused);
  if (widget.HasFlags(GUI::cGUIComponent::kFlagActive)) PlayMenuSetClip(anim, 1);
}

// The end of the unfocused clip, at rest.
void PoseMenuSetUnfocused(const cGUIJYMovieNodeOwner& owner) {
  if (cGameGUIJYAnim* anim = owner.AsAnim()) {
    anim->ActivateClip(1);
    anim->SetTime(anim->GetToTime());
    anim->SetPlaying(false);
  }
}

// A script method that takes one string-table key: a key longer than the
// button holds is refused with a script error, since a cut key could name
// another text.
class cMenuKeyFunction final : public cRTIFunctionProperty {
 public:
  using Setter = bool (cMenuButtonComponent::*)(const Jy::PureString&);
  cMenuKeyFunction(const char* name, Setter setter)
      : cRTIFunctionProperty(Jy::PureString(name), 0), mSetter(setter) {}

  SQInteger CallFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    // Squirrel puts the object at stack index 1, so exactly one argument, the key, is accepted.
    if (sq_gettop(vm) != 2) return SQScriptError(vm, "a method called with the wrong number of arguments");
    PopFromSQStackHelper<Jy::String> key;
    const Jy::String& text = key.PopFromSQStack(vm, 2);
    // The cast relies on this property being registered only on cMenuButtonComponent, which
    // InitClass does.
    auto* button = static_cast<cMenuButtonComponent*>(object.mObject);
    // The setter returns false when the key does not fit the button's key storage. The script then
    // gets an error, and no key is changed.
    if (!(button->*mSetter)(Jy::PureString(text.data, text.length)))
      return SQScriptError(vm, "a caption or tooltip key longer than 64 characters");
    // Returning 0 pushes no result back to the script.
    return 0;
  }

 private:
  Setter mSetter;
};

}  // namespace

// ---------------------------------------------------------------- cMenuButtonComponent

RTI_DEFINE_CLASS(cMenuButtonComponent)
void cMenuButtonComponent::InitClass(cClassRTIBase* rti, cMenuButtonComponent*) {
  RTI_ADD_PARENT(rti, cBasicNavComponent);
  // SetCaption and SetTooltip go through cMenuKeyFunction so that a key that does not fit raises a
  // script error; the other functions are bound directly.
  rti->AddProperty(new cMenuKeyFunction("SetCaption", &cMenuButtonComponent::SetCaption), false);
  rti->AddProperty(new cMenuKeyFunction("SetTooltip", &cMenuButtonComponent::SetTooltipKey), false);
  RTI_ADD_FUNCTION(rti, cMenuButtonComponent, "SetIcon", SetIcon);
  RTI_ADD_FUNCTION(rti, cMenuButtonComponent, "SetAnimDelay", SetAnimDelay);
  RTI_ADD_FUNCTION(rti, cMenuButtonComponent, "Enable", Enable);
  RTI_ADD_FUNCTION(rti, cMenuButtonComponent, "Disable", Disable);
  rti->AddInterface(AutoNavInterfaceDefinition<cMenuButtonComponent>(), false);
}

cMenuButtonComponent::cMenuButtonComponent(GUI::cGUIComponentGroup* group,
                                           const Jy::SharedPointer<cGUIJYMovie>& movie,
                                           const Jy::PureString& path, std::int32_t id, float delay,
                                           cGUIJYMovieNodeOwner* creatorOwner, bool activatedWithGroup)
    : cBasicNavComponent(group, movie, path, id),
      mCreatorOwner(creatorOwner),
      mAnimDelay(delay),
      mAutoNav(this) {
  // Clearing kFlagAutoActivate keeps the button inactive when its group activates.
  if (!activatedWithGroup) ClearFlags(kFlagAutoActivate);
  // This constructor looks up its nodes at once. The default constructor leaves that to a later
  // SetupNodes call.
  SetupNodes();
}

cMenuButtonComponent::cMenuButtonComponent() : mAutoNav(this) {}

void cMenuButtonComponent::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  // Caption and Anim are fetched with GetNodeByName. The other nodes use FindNodeByName and are
  // checked with IsValid before every use.
  mCaption.Set(movie, mOwner.GetNodeByName("Caption"));
  mCaptionForIcon.Set(movie, mOwner.FindNodeByName("CaptionForIcon"));
  mAnim.Set(movie, mOwner.GetNodeByName("Anim"));
  mBtn.Set(movie, mOwner.FindNodeByName("Btn"));
  mData.Set(movie, mOwner.FindNodeByName("Data"));
  mArea.Set(movie, mOwner.FindNodeByName("Area"));
  mTouchArea.Set(movie, mOwner.FindNodeByName("Touch"));
  mSaturation.Set(movie, mOwner.FindNodeByName("Saturation"));
  mTooltip.Set(movie, mOwner.FindNodeByName("Tooltip"));
  if (mTooltip.IsValid()) {
    mTooltipAnim.Set(movie, mTooltip.GetNodeByName("Anim"));
    mTooltip.InvalidateWorldMatrix();
    // Only the tooltip's own countdown shows it.
    HideByConfig(mTooltip);
  } else {
    // Without a tooltip the anim owner is invalidated, so mTooltipAnim refers to no node.
    mTooltipAnim.Invalidate();
  }
  mIcon.Set(movie, mOwner.FindNodeByName("Icon"));
  // Shown only by SetIcon, whatever shows the button.
  if (mIcon.IsValid()) HideByConfig(mIcon);
  mSelection.Set(movie, mOwner.FindNodeByName("Selection"));
  // Shown only while focused.
  if (mSelection.IsValid()) HideByConfig(mSelection);
  // No code in this file shows Btn again.
  if (mBtn.IsValid()) HideByConfig(mBtn);
  // Shown only by a caption or icon set on it, whatever shows the button.
  if (mCaptionForIcon.IsValid()) HideByConfig(mCaptionForIcon);
  // The button's own node also starts hidden; Activate shows it.
  HideNodeByConfig();
}

bool cMenuButtonComponent::MovieShown() const {
  // Both a movie and its shown state are required, because each needs the other before the node is
  // touched.
  return mOwner.GetMovie().get() != nullptr && mOwner.GetMovie()->IsShown();
}

const cGUIJYMovieNodeOwner& cMenuButtonComponent::ShownCaption() const {
  // The visible caption is chosen, so the area matrix and size follow whichever caption is on
  // screen.
  if (Visible(mCaptionForIcon)) return mCaptionForIcon;
  return mCaption;
}

Jy::Matrix_float cMenuButtonComponent::GetAreaWorldMatrix() { return WorldOf(ShownCaption()); }

Jy::Point2_float cMenuButtonComponent::GetAreaSize() const { return SizeOf(ShownCaption()); }

void cMenuButtonComponent::SetCaptionAlpha(float alpha) const {
  SetTextAlpha(mCaption, alpha);
  if (mCaptionForIcon.IsValid()) SetTextAlpha(mCaptionForIcon, alpha);
}

void cMenuButtonComponent::SetCaptionSelected(bool selected) const {
  // Both captions switch between the selection and default text colours; the second caption is
  // skipped when it is missing.
  for (const cGUIJYMovieNodeOwner* text : {&mCaption, &mCaptionForIcon}) {
    if (!text->IsValid()) continue;
    if (selected) {
      text->SetSelectionTextColor(false);
    } else {
      text->SetDefaultTextColor(false);
    }
  }
}

bool cMenuButtonComponent::SetCaption(const Jy::PureString& key) {
  // A key that does not fit changes nothing and returns false. While the button is inactive the
  // key is only stored, and Activate resolves it later.
  if (!mCaptionKey.Set(key)) return false;
  if (!HasFlags(kFlagActive)) return true;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    const Jy::Ucs2& text = holder->GetText(mCaptionKey.View());
    SetCaption(Jy::PureUcs2(text.data, text.length), false);
  }
  // Still waiting for the start delay: the captions stay hidden.
  if (mAnimState == kWaiting) {
    mCaption.Hide();
    if (mCaptionForIcon.IsValid()) mCaptionForIcon.Hide();
  }
  return true;
}

void cMenuButtonComponent::SetCaption(const Jy::PureUcs2& text, bool clearKey) {
  // Text set directly drops any stored key, so Activate does not overwrite it with the key's text.
  if (clearKey) mCaptionKey.Clear();
  mCaption.SetScaleText(text, -1.0f, kMinimumFontSize);
  // When CaptionForIcon exists the text is shown there and the plain caption is hidden.
  if (mCaptionForIcon.IsValid()) {
    mCaptionForIcon.SetScaleText(text, -1.0f, kMinimumFontSize);
    HideByConfig(mCaption);
    mCaptionForIcon.Show();
  }
}

bool cMenuButtonComponent::SetTooltipKey(const Jy::PureString& key) { return mTooltipKey.Set(key); }

void cMenuButtonComponent::SetIcon(bool show) {
  // Without an icon node nothing changes, not even the captions.
  if (!mIcon.IsValid()) return;
  if (show) {
    if (mCaptionForIcon.IsValid()) {
      HideByConfig(mCaption);
      mCaptionForIcon.Show();
    } else {
      mCaption.Show();
    }
    HideByConfig(mIcon);
    mIcon.Show();
  } else {
    // Hiding the icon brings the plain caption back and hides the icon caption.
    mCaption.Show();
    if (mCaptionForIcon.IsValid()) mCaptionForIcon.Hide();
    HideByConfig(mIcon);
  }
}

void cMenuButtonComponent::SetSaturation(float saturation) {
  // Nothing is done unless the saturation node exists and its movie is shown.
  if (!mSaturation.IsValid() || !MovieShown()) return;
  // Only the node's first material is used, and a material without a "saturation" parameter is
  // left alone.
  Jy::EffectMaterial* material = mSaturation.AsMaterial(0);
  if (material == nullptr) return;
  const std::int32_t index = material->findParameterIndexByName(Jy::PureString("saturation"));
  // Written, and the parameters marked, only when it differs.
  if (index >= 0) material->animatableSet(index, saturation);
}

Jy::PureUcs2 cMenuButtonComponent::GetTooltip() {
  // With no parameter holder the result is an empty string.
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder == nullptr) return Jy::PureUcs2();
  // A key set by script takes priority over the "Tooltip" text in the Data node's config. Without
  // either, the holder's empty text is returned.
  if (!mTooltipKey.IsEmpty()) {
    const Jy::Ucs2& text = holder->GetText(mTooltipKey.View());
    return Jy::PureUcs2(text.data, text.length);
  }
  const Jy::Config* data = mData.AsData();
  const Jy::ConfigValue* key = data != nullptr ? data->findConfigValue("Tooltip") : nullptr;
  const Jy::Ucs2& text = key != nullptr && key->isText()
                             ? holder->GetText(Jy::PureString(key->textBytes, key->textLength))
                             : holder->GetEmptyText();
  return Jy::PureUcs2(text.data, text.length);
}

Jy::PureString cMenuButtonComponent::GetDMDClip() const {
  // Reads the "DMD" text from the Data node's config; the result is empty when the node, the value
  // or its text form is missing.
  const Jy::Config* data = mData.AsData();
  const Jy::ConfigValue* clip = data != nullptr ? data->findConfigValue("DMD") : nullptr;
  if (clip == nullptr || !clip->isText()) return Jy::PureString();
  return Jy::PureString(clip->textBytes, clip->textLength);
}

// The clip index found is stored in mClip.
void cMenuButtonComponent::PoseAt(const char* name, bool end) { Pose(mAnim, name, end, &mClip); }

void cMenuButtonComponent::PlayClip(const char* name) const { Play(mAnim, name, false); }

void cMenuButtonComponent::Activate() {
  // Calling Activate again while active does nothing.
  if (HasFlags(kFlagActive)) return;
  SetFlags(kFlagActive);
  // The caption key is resolved here because SetCaption only stores keys while the button is
  // inactive.
  if (!mCaptionKey.IsEmpty()) {
    if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
      const Jy::Ucs2& text = holder->GetText(mCaptionKey.View());
      SetCaption(Jy::PureUcs2(text.data, text.length), false);
    }
  }
  mOwner.Show();
  // The tooltip state machine restarts from state 0 with the tooltip hidden.
  mTooltipState = 0;
  if (mTooltip.IsValid()) mTooltip.Hide();
  // kFlagNavigable decides the look: a disabled button gets the disabled caption alpha and a
  // saturation of 0.
  const bool enabled = HasFlags(kFlagNavigable);
  SetCaptionAlpha(enabled ? kEnabledAlpha : kDisabledAlpha);
  SetCaptionSelected(false);
  SetSaturation(enabled ? 1.0f : 0.0f);
  // StartIn returns true when a delay is pending, which leaves the button waiting and hidden.
  mAnimState = StartIn(mOwner, mAnim, mAnimDelay, mDelayCountdown, &mClip) ? kWaiting : kPlaying;
  // Processing stays set until the in clip ends, so confirm presses are refused during the
  // animation.
  SetFlags(kFlagProcessing);
}

void cMenuButtonComponent::Update(float dt) {
  switch (mAnimState) {
    case kWaiting:
      if (DelayRunsOut(*this, mOwner, mAnim, mDelayCountdown, dt)) mAnimState = kPlaying;
      break;
    case kPlaying:
      // Once the clip has stopped, the button goes idle, and OnFocused and OnFocusLost can play
      // their clips directly.
      if (!Playing(mAnim)) {
        mOwner.InvalidateWorldMatrix();
        ClearFlags(kFlagProcessing);
        mAnimState = kIdle;
        if (HasFlags(kFlagActive)) {
          // Touches reach the button only once it stands still.
          mTouch.Activate();
          // Focus gained during the in animation gets its select clip here, because OnFocused
          // plays clips only while idle.
          if (IsFocused()) {
            PlayClip("select");
            SetCaptionSelected(true);
          }
        }
      }
      break;
    default:
      // In any other state, including idle, the processing flag is cleared.
      ClearFlags(kFlagProcessing);
      break;
  }
  // The tooltip is updated in every animation state.
  if (mTooltip.IsValid()) UpdateTooltip(dt);
}

void cMenuButtonComponent::Deactivate() {
  if (!HasFlags(kFlagActive)) return;
  ClearFlags(kFlagActive);
  // Focus is dropped first. The anim is then stopped and posed at the start of "out", replacing
  // any "default" clip that OnFocusLost started.
  OnFocusLost();
  mTouch.Deactivate();
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) anim->SetPlaying(false);
  PoseAt("out", false);
  // With a delay the button waits. DelayRunsOut then shows the node and plays "out" from its
  // start, and kPlaying goes idle when the clip stops; touch stays off because the button is no
  // longer active.
  if (mAnimDelay > kNoDelay) {
    mAnimState = kWaiting;
    mDelayCountdown = mAnimDelay;
  } else {
    // Without a delay "out" is posed at its end and the node hides, so the next Update finds the
    // clip stopped and goes idle.
    mAnimState = kPlaying;
    PoseAt("out", true);
    mOwner.Hide();
  }
  SetFlags(kFlagProcessing);
}

void cMenuButtonComponent::Deactivated() {
  // This is the immediate path: every flag is cleared and no out clip plays.
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  if (mSelection.IsValid()) mSelection.Hide();
  mTouch.Deactivate();
  // Saturation is reset and the node hidden only while the movie is shown.
  if (MovieShown()) {
    SetSaturation(1.0f);
    mOwner.Hide();
  }
}

void cMenuButtonComponent::Enable() {
  // While inactive only the flag changes, and Activate applies the alpha and saturation from it
  // later.
  if (HasFlags(kFlagActive)) {
    SetCaptionAlpha(kEnabledAlpha);
    SetSaturation(1.0f);
  }
  SetFlags(kFlagNavigable);
}

void cMenuButtonComponent::Disable() {
  if (HasFlags(kFlagActive)) {
    SetCaptionAlpha(kDisabledAlpha);
    SetSaturation(0.0f);
  }
  ClearFlags(kFlagNavigable);
}

bool cMenuButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Presses are ignored while inactive, during an animation, or for any button other than confirm.
  if (!HasFlags(kFlagActive) || HasFlags(kFlagProcessing) || event.button != GUI::eButton::confirm)
    return false;
  // Any confirm event is consumed, but only a press plays the sound and sends the activated event.
  if (event.kind == GUI::sButtonEventData::kPressed) {
    gGUISFX.PlaySFX(SoundOf(cGUISFX::SlotPress));
    GenerateEvent(GUI::kEventActivated);
  }
  return true;
}

void cMenuButtonComponent::OnGesture(GUI::sGestureData& gesture) {
  if (!IsTapOrDragEnd(gesture) || gesture.IsTaken() || !mTouch.IsTouchOver(gesture.touchId)) return;
  // A tap while the tooltip shows only dismisses it.
  if (mTooltip.IsValid() && mTooltipState > 1) return;
  // Marking the gesture taken makes the other widgets' IsTaken checks skip it.
  gesture.SetTaken();
  gGUISFX.PlaySFX(SoundOf(cGUISFX::SlotPress));
  GenerateEvent(GUI::kEventActivated);
}

bool cMenuButtonComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  // The Touch node, when present, replaces Area as the hit shape.
  if (mTouchArea.IsValid()) return HitsArea(mTouchArea, event);
  return HitsArea(mArea, event);
}

void cMenuButtonComponent::OnTouchEnter(std::int32_t) {
  // Touch entry focuses the button and starts the tooltip countdown; leaving reverses both.
  OnFocused();
  if (mTooltip.IsValid()) StartTooltip();
}

void cMenuButtonComponent::OnTouchLeave(std::int32_t) {
  OnFocusLost();
  if (mTooltip.IsValid()) FinishTooltip();
}

void cMenuButtonComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlags(kFlagFocused);
  // The selection node shows only while active, but the focused event is sent in every case.
  if (mSelection.IsValid() && HasFlags(kFlagActive)) mSelection.Show();
  // The select clip and selected colours apply only at rest; otherwise Update applies them after
  // the in clip.
  if (mAnimState == kIdle) {
    PlayClip("select");
    SetCaptionSelected(true);
  }
  GenerateEvent(GUI::kEventFocused);
}

void cMenuButtonComponent::OnFocusLost() {
  if (!IsFocused()) return;
  ClearFlags(kFlagFocused);
  if (mSelection.IsValid()) mSelection.Hide();
  if (mAnimState == kIdle) {
    PlayClip("default");
    SetCaptionSelected(false);
  }
}

void cMenuButtonComponent::StartTooltip() {
  // The tooltip logic lives in ButtonTooltip; this class only keeps its state, countdown and
  // nodes.
  ButtonTooltip::Start(mTooltipState, mTooltipCountdown, mTooltipAnim);
}

void cMenuButtonComponent::UpdateTooltip(float dt) {
  ButtonTooltip::Update(mTooltipState, mTooltipCountdown, mTooltip, mTooltipAnim, dt);
}

void cMenuButtonComponent::FinishTooltip() { ButtonTooltip::Finish(mTooltipState, mTooltipAnim); }

// ---------------------------------------------------------------- cMETROMenuButtonComponent

RTI_DEFINE_CLASS(cMETROMenuButtonComponent)
void cMETROMenuButtonComponent::InitClass(cClassRTIBase* rti, cMETROMenuButtonComponent*) {
  RTI_ADD_PARENT(rti, cBasicNavComponent);
  rti->AddInterface(AutoNavInterfaceDefinition<cMETROMenuButtonComponent>(), false);
}

cMETROMenuButtonComponent::cMETROMenuButtonComponent() : mAutoNav(this) {}

void cMETROMenuButtonComponent::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  // All four nodes here use GetNodeByName, with no IsValid checks.
  mCaption.Set(movie, mOwner.GetNodeByName("Caption"));
  mArea.Set(movie, mOwner.GetNodeByName("Area"));
  mAnim.Set(movie, mOwner.GetNodeByName("Anim"));
  mIcon.Set(movie, mOwner.GetNodeByName("Icon"));
  HideNodeByConfig();
}

bool cMETROMenuButtonComponent::NodeVisible() const { return Visible(mOwner); }

Jy::Matrix_float cMETROMenuButtonComponent::GetAreaWorldMatrix() { return WorldOf(mArea); }

Jy::Point2_float cMETROMenuButtonComponent::GetAreaSize() const { return SizeOf(mArea); }

void cMETROMenuButtonComponent::PlayClip(const char* name, bool loop) const { Play(mAnim, name, loop); }

void cMETROMenuButtonComponent::Activate() {
  if (HasFlags(kFlagActive)) return;
  SetFlags(kFlagActive);
  SetTextAlpha(mCaption, HasFlags(kFlagNavigable) ? cMenuButtonComponent::kEnabledAlpha
                                                  : cMenuButtonComponent::kDisabledAlpha);
  // nullptr means this button keeps no record of the clip index.
  mAnimState = StartIn(mOwner, mAnim, mAnimDelay, mDelayCountdown, nullptr) ? kWaiting : kIn;
  // The icon texture is applied only once it has loaded.
  if (mIconTexture.IsLoaded()) {
    if (cGUIJYPlaneNode* icon = mIcon.AsPlane()) icon->SetTexture(&mIconTexture);
  }
}

void cMETROMenuButtonComponent::Update(float dt) {
  switch (mAnimState) {
    case kWaiting:
      if (DelayRunsOut(*this, mOwner, mAnim, mDelayCountdown, dt)) mAnimState = kIn;
      break;
    case kIn:
      if (!Playing(mAnim)) {
        mOwner.InvalidateWorldMatrix();
        ClearFlags(kFlagProcessing);
        // -1 marks the in animation as done for Deactivate's countdown test.
        mDelayCountdown = -1.0f;
        if (HasFlags(kFlagActive)) {
          mTouch.Activate();
          if (IsFocused()) PlayClip("select", false);
        } else {
          mOwner.Hide();
        }
        mAnimState = kIdle;
      }
      break;
    case kOut:
      if (!Playing(mAnim)) {
        ClearFlags(kFlagProcessing);
        mOwner.Hide();
        mAnimState = kOutDone;
      }
      break;
    // The rest of the delay is counted down and the node then hides without playing an out clip.
    case kWaitingToHide:
      if (mDelayCountdown < dt) {
        ClearFlags(kFlagProcessing);
        mOwner.Hide();
        mAnimState = kHidden;
      } else {
        mDelayCountdown -= dt;
      }
      break;
    default:
      // The end states and idle only clear the processing flag.
      ClearFlags(kFlagProcessing);
      break;
  }
}

void cMETROMenuButtonComponent::Deactivate() {
  if (!HasFlags(kFlagActive)) return;
  mTouch.Deactivate();
  // The three flags are cleared together and processing is set again, so Update keeps running the
  // out path.
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  SetFlags(kFlagProcessing);
  if (mDelayCountdown >= cMenuButtonComponent::kNoDelay) {
    // The in animation has not finished: the rest of the delay, then gone.
    mAnimState = kWaitingToHide;
  } else {
    PlayClip("out", false);
    mAnimState = kOut;
  }
}

// The icon falls back to its default texture only while the node is visible, and the node is
// hidden either way.
void cMETROMenuButtonComponent::Deactivated() {
  mTouch.Deactivate();
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  if (NodeVisible()) {
    if (cGUIJYPlaneNode* icon = mIcon.AsPlane()) icon->SetDefaultTexture(false);
  }
  mOwner.Hide();
}

void cMETROMenuButtonComponent::Enable() {
  if (HasFlags(kFlagActive)) SetTextAlpha(mCaption, cMenuButtonComponent::kEnabledAlpha);
  SetFlags(kFlagNavigable);
}

void cMETROMenuButtonComponent::Disable() {
  if (HasFlags(kFlagActive)) SetTextAlpha(mCaption, cMenuButtonComponent::kDisabledAlpha);
  ClearFlags(kFlagNavigable);
}

bool cMETROMenuButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Unlike the caption button, this one does not check for active or processing here.
  if (event.button != GUI::eButton::confirm) return false;
  // A confirm event that is not a press is consumed without any action.
  if (event.kind != GUI::sButtonEventData::kPressed) return true;
  gGUISFX.PlaySFX(SoundOf(cGUISFX::SlotPress));
  // The pressing device is recorded, with -2 stored as -1; touch presses always store -1.
  mPressingDevice = event.device == -2 ? -1 : event.device;
  GenerateEvent(GUI::kEventActivated);
  return true;
}

void cMETROMenuButtonComponent::OnGesture(GUI::sGestureData& gesture) {
  if (!IsTapOrDragEnd(gesture) || gesture.IsTaken() || !mTouch.IsTouchOver(gesture.touchId)) return;
  gesture.SetTaken();
  gGUISFX.PlaySFX(SoundOf(cGUISFX::SlotPress));
  mPressingDevice = -1;
  GenerateEvent(GUI::kEventActivated);
}

bool cMETROMenuButtonComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  return HitsArea(mArea, event);
}

void cMETROMenuButtonComponent::OnTouchEnter(std::int32_t touchId) {
  // With a navigation layout, touch entry moves the layout's focus to this node; without one it
  // focuses the button directly.
  GUI::cGUINavigationLayout* layout = GetNavNode().GetLayout();
  if (layout == nullptr) {
    OnFocused();
    return;
  }
  // The step sound plays only for touch id -2 and only when the button is not already focused.
  if (touchId == -2 && !IsFocused()) gGUISFX.PlaySFX(SoundOf(cGUISFX::SlotStep));
  layout->SetFocused(&GetNavNode());
}

void cMETROMenuButtonComponent::OnTouchLeave(std::int32_t) {
  // Under a layout, leaving by touch keeps the focus.
  if (GetNavNode().GetLayout() == nullptr) OnFocusLost();
}

void cMETROMenuButtonComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlags(kFlagFocused);
  // A clip plays only when the node is visible and the state is past kIn; focus gained earlier is
  // handled by Update's kIn branch.
  if (NodeVisible() && mAnimState > kIn) PlayClip("select", false);
  GenerateEvent(GUI::kEventFocused);
}

void cMETROMenuButtonComponent::OnFocusLost() {
  if (!IsFocused()) return;
  ClearFlags(kFlagFocused);
  if (NodeVisible() && mAnimState > kIn) PlayClip("default", false);
}

// ---------------------------------------------------------------- cMenuSetButtonComponent

RTI_DEFINE_CLASS(cMenuSetButtonComponent)
void cMenuSetButtonComponent::InitClass(cClassRTIBase* rti, cMenuSetButtonComponent*) {
  RTI_ADD_PARENT(rti, cMenuSetBasicComponent);
  rti->AddInterface(AutoNavInterfaceDefinition<cMenuSetButtonComponent>(), false);
}

cMenuSetButtonComponent::cMenuSetButtonComponent() : mAutoNav(this) {}

void cMenuSetButtonComponent::SetupNodes() {
  mArea.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Area"));
  mAnim.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Anim"));
}

void cMenuSetButtonComponent::Activate() {
  // There is no early return and no in animation: the unfocused clip is posed at its end and touch
  // is enabled at once.
  SetFlags(kFlagActive);
  PoseMenuSetUnfocused(mAnim);
  mTouch.Activate();
}

void cMenuSetButtonComponent::Deactivate() {
  // Focus is dropped while still active, so the unfocused clip plays before the active flag is
  // cleared.
  OnFocusLost();
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
}

void cMenuSetButtonComponent::Deactivated() {
  // The immediate path only clears flags and switches touch off, with no clip.
  ClearFlags(kFlagActive | kFlagFocused);
  mTouch.Deactivate();
}

void cMenuSetButtonComponent::OnFocused() { MenuSetFocused(*this, mAnim); }

void cMenuSetButtonComponent::OnFocusLost() { MenuSetFocusLost(*this, mAnim); }

void cMenuSetButtonComponent::PlayPressSound() const {
  // A negative sound index means no sound plays.
  if (mPressSound >= 0) gGUISFX.PlaySFX(mPressSound);
}

bool cMenuSetButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only a confirm press is consumed and activates the button.
  if (event.kind != GUI::sButtonEventData::kPressed || event.button != GUI::eButton::confirm) return false;
  PlayPressSound();
  GenerateEvent(GUI::kEventActivated);
  return true;
}

void cMenuSetButtonComponent::OnGesture(GUI::sGestureData& gesture) {
  if (!IsTapOrDragEnd(gesture) || gesture.IsTaken() || !mTouch.IsTouchOver(gesture.touchId)) return;
  gesture.SetTaken();
  PlayPressSound();
  GenerateEvent(GUI::kEventActivated);
}

// ---------------------------------------------------------------- cMenuSetChooserBaseComponent

RTI_DEFINE_ABSTRACT_CLASS(cMenuSetChooserBaseComponent)
void cMenuSetChooserBaseComponent::InitClass(cClassRTIBase* rti, cMenuSetChooserBaseComponent*) {
  RTI_ADD_PARENT(rti, cMenuSetBasicComponent);
}

// mTarget is bound to this chooser when it is built.
cMenuSetChooserBaseComponent::cMenuSetChooserBaseComponent() : mTarget(this) {}

cMenuSetChooserBaseComponent::~cMenuSetChooserBaseComponent() {
  // The chooser owns both step touch handlers and deletes them here.
  delete mPrevTouch;
  delete mNextTouch;
}

void cMenuSetChooserBaseComponent::PostInitialize() {
  // -1 means nothing is selected until Activate picks option 0.
  mSelected = -1;
  SetupNodes();
}

void cMenuSetChooserBaseComponent::SetupNodes() {
  mName.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Name"));
  mArea.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Area"));
  mAnim.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Anim"));
}

// Each key is copied into the option list.
void cMenuSetChooserBaseComponent::AddOption(const Jy::PureString& key) { mOptions.add(Jy::String(key)); }

Jy::PureString cMenuSetChooserBaseComponent::GetSelectedOption() const {
  // An index outside the list gives an empty option.
  if (mSelected < 0 || mSelected >= mOptions.count) return Jy::PureString();
  return Jy::PureString(mOptions[mSelected].data, mOptions[mSelected].length);
}

void cMenuSetChooserBaseComponent::Activate() {
  SetFlags(kFlagActive);
  const auto* name = dynamic_cast<const cGUIJYTextNode*>(mName.GetNode());
  // The fade target is the Name text node's alpha, or 1 when Name is not a text node.
  mAlpha = mTargetAlpha = name != nullptr ? name->mAlpha : 1.0f;
  // The first activation selects option 0. With no options this stays 0, and GetSelectedOption
  // returns empty.
  if (mSelected == -1) mSelected = 0;
  SetOptionPos();
  SetOption();
  SetOptionAlpha(mAlpha);
  PoseMenuSetUnfocused(mAnim);
  mTouch.Activate();
  if (mPrevTouch != nullptr) mPrevTouch->Activate();
  if (mNextTouch != nullptr) mNextTouch->Activate();
}

void cMenuSetChooserBaseComponent::Update(float dt) {
  switch (mFade) {
    case kFadingOut:
      // With steps of 0.2 and a target of 1, the fade-out goes 0.8, 0.6, 0.4, 0.2 and then about
      // 0. The option is swapped at 0 and fades in over five more updates.
      mAlpha -= kFadeStep;
      // Steps of 0.2 drift in floats: what is left of a step is nothing.
      if (mAlpha <= kFadeSlack) {
        mAlpha = 0.0f;
        mFade = kFadingIn;
        // mSelected was already set by SetSelected, so this shows the new option at alpha 0.
        SetOption();
        SetOptionAlpha(0.0f);
      } else {
        SetOptionAlpha(mAlpha);
      }
      break;
    case kFadingIn:
      mAlpha += kFadeStep;
      // The alpha snaps to the target when it comes within the slack, so it never overshoots.
      if (mAlpha >= mTargetAlpha - kFadeSlack) {
        mAlpha = mTargetAlpha;
        mFade = kSteady;
      }
      SetOptionAlpha(mAlpha);
      break;
    default:
      break;
  }
  // Both step touch handlers update every frame, whatever the fade state.
  if (mPrevTouch != nullptr) mPrevTouch->Update(dt);
  if (mNextTouch != nullptr) mNextTouch->Update(dt);
}

void cMenuSetChooserBaseComponent::Deactivate() {
  ClearFlags(kFlagActive);
  // Any fade is cut off; Activate resets the alpha next time.
  mFade = kSteady;
  OnFocusLost();
  mTouch.Deactivate();
  if (mPrevTouch != nullptr) mPrevTouch->Deactivate();
  if (mNextTouch != nullptr) mNextTouch->Deactivate();
}

void cMenuSetChooserBaseComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagFocused);
  mFade = kSteady;
  mTouch.Deactivate();
  if (mPrevTouch != nullptr) mPrevTouch->Deactivate();
  if (mNextTouch != nullptr) mNextTouch->Deactivate();
}

void cMenuSetChooserBaseComponent::SetSelected(std::int32_t index) {
  // Without options there is nothing to step to: the empty option stays.
  if (mOptions.count == 0) return;
  // Indexes wrap around. With 3 options, -1 becomes 2 and 3 becomes 0.
  if (index < 0) index = mOptions.count - 1;
  if (index >= mOptions.count) index = 0;
  // While inactive the index is stored with no fade and no event.
  if (!HasFlags(kFlagActive)) {
    mSelected = index;
    return;
  }
  if (index == mSelected) return;
  // A fade under way starts again from the shown option at full alpha.
  SetOption();
  SetOptionAlpha(mTargetAlpha);
  mAlpha = mTargetAlpha;
  mFade = kFadingOut;
  mSelected = index;
  // A value-set event is sent only for a change made while active.
  GenerateEvent(GUI::kEventValueSet);
}

void cMenuSetChooserBaseComponent::Step(std::int32_t delta) {
  // The switch sound plays even when the step changes nothing.
  gGUISFX.PlaySFX(SoundOf(cGUISFX::SlotSwitch));
  SetSelected(mSelected + delta);
}

void cMenuSetChooserBaseComponent::OnClicked(std::int32_t id) {
  // The touch ids are compared with mNextButton and mPrevButton, the same values OnButtonEvent
  // compares against buttons.
  if (id == mNextButton) {
    Step(1);
  } else if (id == mPrevButton) {
    Step(-1);
  } else {
    JY_FATAL("a chooser's touch button has an id that is neither of its step buttons");
  }
}

bool cMenuSetChooserBaseComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Held events are ignored. Confirm steps forward, the same as the next button.
  if (event.kind == GUI::sButtonEventData::kHeld) return false;
  if (event.button == GUI::eButton::confirm || event.button == mNextButton) {
    Step(1);
  } else if (event.button == mPrevButton) {
    Step(-1);
  }
  // Not consumed: the layer's other handlers see the press too.
  return false;
}

bool cMenuSetChooserBaseComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  // A touch counts when it is over the chooser's own area or over either step handler.
  if (cGUIButtonComponent::CheckTouch(event)) return true;
  return (mPrevTouch != nullptr && mPrevTouch->IsTouchOver(event.touchId)) ||
         (mNextTouch != nullptr && mNextTouch->IsTouchOver(event.touchId));
}

bool cMenuSetChooserBaseComponent::OnTouchEvent(GUI::sTouchEventData& event) {
  // The previous handler gets the event first, and the next handler only when the previous one
  // does not take it.
  if (mPrevTouch != nullptr && mPrevTouch->OnTouchEvent(event)) return true;
  return mNextTouch != nullptr && mNextTouch->OnTouchEvent(event);
}

void cMenuSetChooserBaseComponent::OnGesture(GUI::sGestureData& gesture) {
  // Both step handlers see every gesture.
  if (mPrevTouch != nullptr) mPrevTouch->OnGesture(gesture);
  if (mNextTouch != nullptr) mNextTouch->OnGesture(gesture);
}

void cMenuSetChooserBaseComponent::OnFocused() { MenuSetFocused(*this, mAnim); }

void cMenuSetChooserBaseComponent::OnFocusLost() { MenuSetFocusLost(*this, mAnim); }

// ---------------------------------------------------------------- cMenuSetSwitchComponent

RTI_DEFINE_CLASS(cMenuSetSwitchComponent)
void cMenuSetSwitchComponent::InitClass(cClassRTIBase* rti, cMenuSetSwitchComponent*) {
  RTI_ADD_PARENT(rti, cMenuSetChooserBaseComponent);
  rti->AddInterface(AutoNavInterfaceDefinition<cMenuSetSwitchComponent>(), false);
}

cMenuSetSwitchComponent::cMenuSetSwitchComponent() : mAutoNav(this) {}

void cMenuSetSwitchComponent::SetupNodes() {
  cMenuSetChooserBaseComponent::SetupNodes();
  mPrevButtonNode.Set(mOwner.GetMovie(), mOwner.GetNodeByName("PrevButton"));
  mNextButtonNode.Set(mOwner.GetMovie(), mOwner.GetNodeByName("NextButton"));
}

void cMenuSetSwitchComponent::SetOption() {
  // Option 0 lights the previous side and darkens the next side; every other option does the
  // reverse.
  const bool first = GetSelected() == 0;
  const auto light = [](const cGUIJYMovieNodeOwner& side, bool on) {
    Jy::Fp::Model* model = side.AsModel();
    if (model == nullptr) return;
    // The "gui_choser_on" and "gui_choser_off" spaces of each side's model are shown opposite to
    // each other; a side without a model is skipped.
    cGUIJYMovieNode::ApplyVisibility(&model->getSpaceByName(Jy::PureString("gui_choser_on")), on);
    cGUIJYMovieNode::ApplyVisibility(&model->getSpaceByName(Jy::PureString("gui_choser_off")), !on);
  };
  light(mPrevButtonNode, first);
  light(mNextButtonNode, !first);
}

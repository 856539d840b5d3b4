/*
 * Choosers show a localised name beside or above the selected entry of an option list, and step
 * through the list with arrow buttons, button events or step gestures. The base class runs the
 * show state machine in Update: it waits out the start delay, plays the in clip, sits idle, and
 * cross-fades the option on each change. It ends with the out clip. Subclasses lay the option out
 * beside the name, below it, or as a picture. The text switch is a horizontal band of option texts
 * on a dial that can follow a linked switch by matching option data.
 */
#include "menu/widgets/Chooser.h"

#include <algorithm>
#include <cmath>

#include "gui/GUI.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/graphics/GraphicsLib.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/core/Utf8Util.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/widgets/WidgetAnim.h"
#include "menu/widgets/WidgetText.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"

using WidgetText::EmptyText;
using WidgetText::Localised;
using WidgetText::SetAlpha;
using WidgetText::TextNode;
using WidgetText::View;

namespace {

// Between the name and the option on one line.
constexpr float kGap = 0.05f;
// What the name gives up when both do not fit.
constexpr float kShrinkGap = 0.1f;
// Font size floors for SetScaleText. The name may shrink to half the size the option may, so the
// name gives way first when space is short.
constexpr float kMinimumSize = 12.0f;
constexpr float kMinimumNameSize = 6.0f;
// The METRO option's box, of the name's height.
constexpr float kMetroOptionHeight = 0.66f;
// Names are upper-cased into this many units.
constexpr std::int32_t kUpperCapacity = 256;

// Null when the owner has no text node. Callers then read the size as zero and skip the layout.
Jy::Fp::Transformable_MaxRectangle* RectangleOf(const cGUIJYMovieNodeOwner& owner) {
  const cGUIJYTextNode* node = TextNode(owner);
  return node != nullptr ? node->GetRectangle() : nullptr;
}

// The node's own text key (a static text node); empty for others.
Jy::PureString OwnKey(const cGUIJYMovieNodeOwner& owner) {
  // Only static text nodes carry a key. Any other node yields an empty string, and Localised
  // receives that.
  cGUIJYMovieNode* node = owner.GetNode();
  if (node == nullptr || !node->GetClass()->IsInstanceOf(&cGUIJYStaticTextNode::s_ClassRTI))
    return Jy::PureString();
  return static_cast<cGUIJYStaticTextNode*>(node)->GetTextKey().view();
}

// Shrunk to fit from the node's font size.
void SetScaleText(const cGUIJYMovieNodeOwner& owner, const Jy::PureUcs2& text, std::int32_t vertical,
                  std::int32_t horizontal, float minimum) {
  cRenderableTextObject* object = owner.AsText();
  const cGUIJYTextNode* node = TextNode(owner);
  if (object == nullptr || node == nullptr) return;
  // The text starts at the node's own font size and shrinks down to `minimum` until it fits the
  // current box.
  object->SetScaleText(text, vertical, horizontal, node->mFontSize, minimum, 1.0f, true, 0.0f);
}

// A new box for the text inside its rectangle: left edge and top from the
// rectangle's centre (y up). The text must be set again afterwards.
void SetBox(const cGUIJYMovieNodeOwner& owner, float left, float top, float width, float height) {
  cRenderableTextObject* object = owner.AsText();
  const cGUIJYTextNode* node = TextNode(owner);
  Jy::Fp::Transformable_MaxRectangle* rectangle = RectangleOf(owner);
  if (object == nullptr || node == nullptr || rectangle == nullptr) return;
  // The box is given to Init as fractions of the rectangle measured from its left and top. For w =
  // 4, left = -2 gives 0 (the left edge), and top = h/2 gives 0 (the top edge). Width and height
  // are fractions as well.
  const float w = rectangle->width;
  const float h = rectangle->length;
  // An empty rectangle would divide by zero below, so the box is left as it is.
  if (w <= 0.0f || h <= 0.0f) return;
  object->Init(object->GetFont(), rectangle, Jy::Point2_float((left + w / 2.0f) / w, (h / 2.0f - top) / h),
               Jy::Point2_float(width / w, height / h), object->GetFontSize(), object->GetMaterial(),
               node->mCorrectPixels);
}

float LaidOutWidth(const cGUIJYMovieNodeOwner& owner) {
  const cRenderableTextObject* object = owner.AsText();
  return object != nullptr ? object->GetTextInfo().width : 0.0f;
}

float LaidOutHeight(const cGUIJYMovieNodeOwner& owner) {
  const cRenderableTextObject* object = owner.AsText();
  return object != nullptr ? object->GetTextInfo().height : 0.0f;
}

// The text's box moved along the rectangle's x axis (its width kept) so
// that its left edge lies `left` from the rectangle's centre, and the text
// laid out in it again. The box, unlike a world matrix, stays when the node
// places the text on its rectangle again.
void PlaceAt(const cGUIJYMovieNodeOwner& owner, float left, const Jy::PureUcs2& text, std::int32_t vertical,
             std::int32_t horizontal, float minimum) {
  const cRenderableTextObject* object = owner.AsText();
  const Jy::Fp::Transformable_MaxRectangle* rectangle = RectangleOf(owner);
  if (object == nullptr || rectangle == nullptr) return;
  // Only the left edge changes. The box keeps its current top offset, width and height.
  SetBox(owner, left, object->GetBoxOffsetY(), object->GetBoxWidth(), object->GetBoxHeight());
  SetScaleText(owner, text, vertical, horizontal, minimum);
}

}  // namespace

// ---------------------------------------------------------------- base

RTI_DEFINE_ABSTRACT_CLASS(cGUIChooserBase)

void cGUIChooserBase::InitClass(cClassRTIBase* rti, cGUIChooserBase*) {
  RTI_ADD_PARENT(rti, cBasicNavComponent);
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavOf), false);
}

cObjectPtr cGUIChooserBase::AutoNavOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMAutoNavInterfaceBase* nav = &static_cast<cGUIChooserBase*>(object.mObject)->mAutoNav;
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

// Unless the descriptor sets noConfirmStep, button id 0 steps forward just as the next button
// does. Otherwise that slot holds kNoButton.
cGUIChooserBase::cGUIChooserBase(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                                 const Jy::PureString& path, const sDescriptor& descriptor, std::int32_t id,
                                 float delay)
    : cBasicNavComponent(group, movie, path, id),
      mStepFunction(descriptor.step),
      mNextButtonId(descriptor.nextButton),
      mPrevButtonId(descriptor.prevButton),
      mThirdButtonId(descriptor.noConfirmStep ? kNoButton : 0),
      mDelay(delay) {
  // Without a "NextButton" node no arrow buttons are made and both pointers stay null. Every arrow
  // loop below checks for null.
  cGUIJYMovieNode* next = mOwner.FindNodeByName("NextButton");
  if (next == nullptr) return;
  // "PrevButton" comes with "NextButton": its lookup is the required one.
  mNextButton = new cGUIAnimatedTouchButton(movie, next, mNextButtonId, true);
  mPrevButton = new cGUIAnimatedTouchButton(movie, mOwner.GetNodeByName("PrevButton"), mPrevButtonId, true);
  mNextButton->SetTarget(&mButtonTarget);
  mPrevButton->SetTarget(&mButtonTarget);
}

cGUIChooserBase::cGUIChooserBase() = default;

// The arrow buttons created in the constructor are owned and freed here.
cGUIChooserBase::~cGUIChooserBase() {
  delete mNextButton;
  delete mPrevButton;
}

void cGUIChooserBase::PostInitialize() {
  // -1 means no option has been chosen yet. The first pass out of kWaiting in Update then picks
  // option 0.
  mSelected = -1;
  SetupNodes();
}

void cGUIChooserBase::SetupNodes() {
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mName.Set(movie, mOwner.GetNodeByName("Name"));
  mAnim.Set(movie, mOwner.GetNodeByName("Anim"));
  // The optional nodes are invalidated first, so that running setup again without them does not
  // leave an owner on an earlier node.
  mBtn.Invalidate();
  if (cGUIJYMovieNode* btn = mOwner.FindNodeByName("Btn")) mBtn.Set(movie, btn);
  if (mNextButton != nullptr) {
    mPrevButton->SetupNode(movie, mOwner.GetNodeByName("PrevButton"));
    mNextButton->SetupNode(movie, mOwner.GetNodeByName("NextButton"));
  }
  mData.Invalidate();
  if (cGUIJYMovieNode* data = mOwner.FindNodeByName("Data")) mData.Set(movie, data);
  HideNodeByConfig();
}

void cGUIChooserBase::AddOption(const Jy::PureString& key, std::int32_t data) {
  sOption option;
  option.text.format(Jy::PureString("%n"), key);
  // With no string table the index is -1, and GetOptionName then shows the key text as it is
  // instead of a localised string.
  option.stringIndex = StringTable::sInstance != nullptr ? StringTable::sInstance->getIndex(key) : -1;
  option.data = data;
  mOptions.add(option);
}

// Wraps only one step past either end. With 3 options, -1 becomes 2 and 3 becomes 0, and any
// negative index lands on the last option.
void cGUIChooserBase::SetSelected(std::int32_t index) {
  const std::int32_t n = mOptions.count;
  // Nothing to select: a chooser without options keeps showing none.
  if (n == 0) return;
  if (index < 0)
    index = n - 1;
  else if (index >= n)
    index = 0;
  // While the option is on screen (idle or fading), a change starts a cross-fade. SetOption
  // redraws the current option at the target alpha, and Update fades it to 0. Update then calls
  // SetOption again for the new mSelected and fades it back in. Only this path sends
  // kEventValueSet. Choosing the current index does nothing. In any other state the index is only
  // stored and shown when the in clip starts.
  const bool shown = mState == kIdle || mState == kFadingOut || mState == kFadingIn;
  if (HasFlags(kFlagActive) && shown) {
    if (index == mSelected) return;
    SetOption();
    SetOptionAlpha(mTargetAlpha);
    mState = kFadingOut;
    mSelected = index;
    GenerateEvent(GUI::kEventValueSet);
    return;
  }
  mSelected = index;
}

void cGUIChooserBase::SetSelectedByData(std::int32_t data) {
  // The first option with matching data wins. Unknown data leaves the selection unchanged.
  for (std::int32_t i = 0; i < mOptions.count; ++i) {
    if (mOptions[i].data == data) {
      SetSelected(i);
      return;
    }
  }
}

Jy::PureUcs2 cGUIChooserBase::GetOptionName(std::int32_t index) const {
  if (index < 0 || index >= mOptions.count) return EmptyText();
  const sOption& option = mOptions[index];
  // The stored text is the key itself. It is converted back to UTF-8 for lookup, and a negative
  // result from encode counts as no bytes.
  if (option.stringIndex == -1) return option.text.view();
  // The key as UTF-8, its first 64 bytes at most.
  std::uint8_t key[kTextCapacity * 3];
  std::int32_t bytes = Jy::Utf8Util::encode(option.text.data, option.text.length, key, sizeof(key));
  if (bytes < 0) bytes = 0;
  bytes = std::min(bytes, kTextCapacity);
  return View(Localised(Jy::PureString(reinterpret_cast<const char*>(key), bytes)));
}

// Raw stored text, not localised. The METRO and picture choosers show this form.
Jy::PureUcs2 cGUIChooserBase::StoredText() const {
  return mSelected >= 0 && mSelected < mOptions.count ? mOptions[mSelected].text.view() : EmptyText();
}

Jy::PureUcs2 cGUIChooserBase::GetNameText() const {
  // An explicit name key takes precedence over the key on the "Name" node.
  if (mNameKey.length > 0) return View(Localised(mNameKey.view()));
  return View(Localised(OwnKey(mName)));
}

Jy::PureUcs2 cGUIChooserBase::GetTooltip() { return WidgetText::Tooltip(mTooltipKey.view(), mData); }

Jy::PureString cGUIChooserBase::GetDMDClip() const { return WidgetText::DisplayClip(mData); }

void cGUIChooserBase::SetupNameText() {
  Jy::PureUcs2 text = GetNameText();
  std::uint16_t upper[kUpperCapacity];
  // The returned view can point into the local `upper` buffer, so it is used only within this
  // call.
  text = WidgetText::UpperIfAsked(mName, text, upper, kUpperCapacity);
  const cGUIJYTextNode* node = TextNode(mName);
  cRenderableTextObject* object = mName.AsText();
  if (object == nullptr || node == nullptr) return;
  object->SetScaleText(text, node->mVAlign, node->mHAlign, node->mFontSize, kMinimumSize, 1.0f, true, 0.0f);
}

void cGUIChooserBase::StartClip(const char* name) const {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim == nullptr) return;
  anim->ActivateClip(anim->FindClip(name));
  anim->SetPlaying(true);
}

void cGUIChooserBase::SetArrowButtonsActive(bool active) {
  for (cGUIAnimatedTouchButton* button : {mNextButton, mPrevButton}) {
    if (button == nullptr) continue;
    active ? button->Activate() : button->Deactivate();
  }
}

// Called last by the layouts, so the name ends with the focus colour and the target alpha.
void cGUIChooserBase::RestyleName() const {
  if (HasFlags(kFlagFocused))
    mName.SetSelectionTextColor(false);
  else
    mName.SetDefaultTextColor(false);
  SetAlpha(mName, mTargetAlpha);
}

float cGUIChooserBase::RectangleWidth() const {
  const Jy::Fp::Transformable_MaxRectangle* rectangle = RectangleOf(mName);
  return rectangle != nullptr ? rectangle->width : 0.0f;
}

float cGUIChooserBase::RectangleHeight() const {
  const Jy::Fp::Transformable_MaxRectangle* rectangle = RectangleOf(mName);
  return rectangle != nullptr ? rectangle->length : 0.0f;
}

Jy::Matrix_float cGUIChooserBase::GetAreaWorldMatrix() const {
  // The owner's world matrix is brought up to date first, so the name rectangle's matrix reflects
  // this frame's placement. Without a rectangle the result is identity.
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->ValidateWorldMatrix();
  const Jy::Fp::Transformable_MaxRectangle* rectangle = RectangleOf(mName);
  return rectangle != nullptr ? rectangle->worldMatrix() : Jy::Matrix_float::identity;
}

Jy::Point2_float cGUIChooserBase::GetAreaSize() const {
  return Jy::Point2_float(RectangleWidth(), RectangleHeight());
}

void cGUIChooserBase::Activate() {
  SetFlags(kFlagActive);
  mTimer = 0.0f;
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  const std::int32_t in = WidgetAnim::Rewind(anim, "in");
  // With a delay the chooser hides and counts down. Without one, the in clip jumps to its end and
  // the chooser shows at once. Both ways end in kWaiting, and Update finishes the setup there.
  if (mDelay > kNoDelay) {
    mTimer = mDelay;
    mOwner.Hide();
  } else {
    if (in >= 0) anim->SetTime(anim->GetToTime());
    mOwner.Show();
  }
  mState = kWaiting;
  if (mBtn.IsValid()) mBtn.Hide();
}

// Showing path: kWaiting, kAnimatingIn, kIdle, with kFadingOut and kFadingIn looping back to kIdle
// on each change. Deactivate goes through kWaiting or straight to kAnimatingOut, then to kIdle.
void cGUIChooserBase::Update(float dt) {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  const bool playing = anim != nullptr && anim->IsPlaying();
  switch (mState) {
    case kWaiting: {
      mTimer -= dt;
      // Activate without a delay leaves the timer at 0, so the first Update passes here at once.
      if (mTimer > 0.0f) break;
      mOwner.Show();
      SetupNameText();
      if (mBtn.IsValid()) mBtn.Hide();
      if (anim != nullptr) anim->SetPlaying(true);
      // kWaiting also serves Deactivate's delay. With the active flag clear it starts playing out
      // instead of in.
      if (!HasFlags(kFlagActive)) {
        mState = kAnimatingOut;
        break;
      }
      mState = kAnimatingIn;
      if (mSelected == -1) mSelected = 0;
      // A disabled chooser comes in dimmed to kDisabledAlpha and keeps that as its fade target.
      const float alpha = IsEnabled() ? 1.0f : kDisabledAlpha;
      SetOption();
      SetOptionPos();
      SetOptionAlpha(alpha);
      mName.SetDefaultTextColor(false);
      mCurrentAlpha = alpha;
      mTargetAlpha = alpha;
      SetAlpha(mName, alpha);
      break;
    }
    case kAnimatingIn:
      // Only once the in clip has ended do touch and the arrows respond. A chooser focused
      // meanwhile now plays "select", which OnFocused deferred.
      if (playing) break;
      mState = kIdle;
      mTouch.Activate();
      SetArrowButtonsActive(true);
      if (HasFlags(kFlagFocused)) {
        StartClip("select");
        OnFocusChange();
      }
      break;
    case kIdle:
      break;
    case kFadingOut:
      // The step is applied per Update call and is not scaled by dt, so each half of a fade lasts
      // a number of frames, about 1/kFadeStep from alpha 1.
      mCurrentAlpha -= kFadeStep;
      if (mCurrentAlpha <= 0.0f) {
        mCurrentAlpha = 0.0f;
        mState = kFadingIn;
        // At zero the option is redrawn with the index SetSelected has already stored, so the new
        // option is what fades in.
        SetOption();
      }
      SetOptionAlpha(mCurrentAlpha);
      break;
    case kFadingIn:
      mCurrentAlpha += kFadeStep;
      // The target may have changed during the fade through Disable or Enable. The fade stops at
      // whatever the target is now.
      if (mCurrentAlpha >= mTargetAlpha) {
        mCurrentAlpha = mTargetAlpha;
        mState = kIdle;
      }
      SetOptionAlpha(mCurrentAlpha);
      break;
    case kAnimatingOut:
      if (playing) break;
      mState = kIdle;
      // Clears the processing flag that Deactivate set, once the out clip has finished.
      ClearFlags(kFlagProcessing);
      break;
    default:
      JY_FATAL("the chooser is in an unknown state");
  }
  // The arrows run their own animations every frame, whatever the chooser's state.
  for (cGUIAnimatedTouchButton* button : {mNextButton, mPrevButton})
    if (button != nullptr) button->Update(dt);
}

void cGUIChooserBase::Deactivate() {
  // Focus is dropped without OnFocusLost, so OnFocusChange restores the default name colour
  // directly and no "default" clip plays.
  ClearFlags(kFlagActive | kFlagFocused);
  SetFlags(kFlagProcessing);
  OnFocusChange();
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim != nullptr) anim->SetPlaying(false);
  mTimer = 0.0f;
  mState = kWaiting;
  if (WidgetAnim::Rewind(anim, "out") >= 0) {
    // A delayed out waits in kWaiting, where the cleared active flag sends it to kAnimatingOut.
    // Without a delay the out clip jumps to its end while the animation is stopped, so the next
    // Update ends at once. Without an out clip the timer stays 0, and the next Update takes
    // kWaiting's inactive branch.
    if (mDelay > kNoDelay) {
      mTimer = mDelay;
    } else {
      anim->SetTime(anim->GetToTime());
      mState = kAnimatingOut;
    }
  }
  mTouch.Deactivate();
  SetArrowButtonsActive(false);
}

// The immediate stop: no clip, the chooser is hidden and idle with all flags cleared.
void cGUIChooserBase::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  mState = kIdle;
  mTouch.Deactivate();
  SetArrowButtonsActive(false);
  mOwner.Hide();
}

void cGUIChooserBase::Disable() {
  // Only an active chooser changes its look. The navigable flag is cleared in any case. A running
  // fade keeps going toward the new target instead of jumping.
  if (HasFlags(kFlagActive)) {
    mTargetAlpha = kDisabledAlpha;
    if (mState == kIdle) {
      mCurrentAlpha = kDisabledAlpha;
      SetOptionAlpha(mCurrentAlpha);
    }
    SetAlpha(mName, kDisabledAlpha);
  }
  ClearFlags(kFlagNavigable);
}

void cGUIChooserBase::Enable() {
  if (HasFlags(kFlagActive)) {
    mTargetAlpha = 1.0f;
    if (mState == kIdle) {
      mCurrentAlpha = 1.0f;
      SetOptionAlpha(mCurrentAlpha);
    }
    SetAlpha(mName, 1.0f);
  }
  SetFlags(kFlagNavigable);
}

void cGUIChooserBase::Step(std::int32_t step, bool soundFirst) {
  const Sfx sound = gGUISFX.GetSlot(cGUISFX::SlotSwitch);
  // Button presses play the switch sound before stepping, and step gestures play it after. The
  // sound plays even when there are no options.
  if (soundFirst) gGUISFX.PlaySFX(sound);
  // A list without options has nothing to step to.
  if (mOptions.count > 0) {
    const std::int32_t index =
        mStepFunction.object != nullptr ? mStepFunction(mSelected, step, this) : mSelected + step;
    SetSelected(index);
  }
  if (!soundFirst) gGUISFX.PlaySFX(sound);
}

bool cGUIChooserBase::OnButtonEvent(GUI::sButtonEventData& event) {
  const std::int32_t id = event.button;
  // Held events are claimed for the forward ids but cause no step. A held previous button is not
  // claimed.
  if (event.kind == GUI::sButtonEventData::kHeld) return id == mNextButtonId || id == mThirdButtonId;
  if (id == mNextButtonId || id == mThirdButtonId) {
    Step(1, true);
    return true;
  }
  if (id == mPrevButtonId) {
    Step(-1, true);
    return true;
  }
  return false;
}

void cGUIChooserBase::OnClicked(std::int32_t id) {
  // Reached with the arrow buttons' ids. Any other id stops the program.
  if (id == mNextButtonId)
    Step(1, true);
  else if (id == mPrevButtonId)
    Step(-1, true);
  else
    JY_FATAL("a chooser's arrow button clicked with an id of neither arrow");
}

void cGUIChooserBase::OnGesture(GUI::sGestureData& gesture) {
  // The arrows see the gesture first. If one takes it, the chooser does not step.
  for (cGUIAnimatedTouchButton* button : {mNextButton, mPrevButton})
    if (button != nullptr) button->OnGesture(gesture);
  if (gesture.IsTaken() || gesture.type != GUI::sGestureData::kStep || !mTouch.IsTouchOver(-2)) return;
  gesture.SetTaken();
  // dy is truncated toward zero: 2.7 steps by 2, and -0.5 steps by 0. A zero step plays the sound
  // and selects the current index again.
  Step(static_cast<std::int32_t>(gesture.dy), false);
}

// Events are only passed on to the arrows. The false result leaves them for other components.
bool cGUIChooserBase::OnTouchEvent(GUI::sTouchEventData& event) {
  for (cGUIAnimatedTouchButton* button : {mNextButton, mPrevButton})
    if (button != nullptr) button->OnTouchEvent(event);
  return false;
}

bool cGUIChooserBase::CheckTouch(const GUI::sTouchEventData& event) const {
  // Only ray events can hit. The name's text node serves as the hit area, with a segment hit below
  // 1.5.
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
  const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
  const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
  return mName.IntersectSegmentMin(origin, along) < 1.5f;
}

void cGUIChooserBase::OnFocused() {
  if (HasFlags(kFlagFocused)) return;
  SetFlags(kFlagFocused);
  // Before the in clip ends, the clip and recolouring wait for kAnimatingIn's end. The focus event
  // is still sent at once.
  if (mState >= kIdle) {
    StartClip("select");
    OnFocusChange();
  }
  GenerateEvent(GUI::kEventFocused);
}

void cGUIChooserBase::OnFocusLost() {
  if (!HasFlags(kFlagFocused)) return;
  ClearFlags(kFlagFocused);
  if (mState >= kIdle) {
    StartClip("default");
    OnFocusChange();
  }
}

void cGUIChooserBase::OnFocusChange() {
  if (HasFlags(kFlagFocused))
    mName.SetSelectionTextColor(false);
  else
    mName.SetDefaultTextColor(false);
}

// ---------------------------------------------------------------- side by side

RTI_DEFINE_CLASS(cGUIChooser)

void cGUIChooser::InitClass(cClassRTIBase* rti, cGUIChooser*) { RTI_ADD_PARENT(rti, cGUIChooserBase); }

void cGUIChooser::PostInitialize() {
  cGUIChooserBase::PostInitialize();
  // Restarts the pulse of the top text on each setup.
  mTopTextClock = 0.0f;
}

void cGUIChooser::SetupNodes() {
  cGUIChooserBase::SetupNodes();
  if (!mOwner.IsValid()) return;
  mOption.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Option"));
  mTopText.Invalidate();
  if (cGUIJYMovieNode* top = mOwner.FindNodeByName("TopText")) mTopText.Set(mOwner.GetMovie(), top);
}

void cGUIChooser::Update(float dt) {
  cGUIChooserBase::Update(dt);
  if (!mTopText.IsValid()) return;
  if (!mTopTextVisible) {
    mTopText.Hide();
    return;
  }
  mTopTextClock += dt;
  mTopText.Show();
  // Pulses the alpha between 0.5 and 1 with a period of π seconds. At a clock of π/2 it is 1, and
  // at π it is 0.5.
  SetAlpha(mTopText, std::min(std::fabs(std::sin(mTopTextClock)), 1.0f) * 0.5f + 0.5f);
}

void cGUIChooser::OnFocusChange() {
  cGUIChooserBase::OnFocusChange();
  if (HasFlags(kFlagFocused))
    mOption.SetSelectionTextColor(false);
  else
    mOption.SetDefaultTextColor(false);
}

void cGUIChooser::SetOption() {
  const float w = RectangleWidth();
  // The option first gets the left half of the rectangle at full height to measure its laid-out
  // width. SetOptionPos then moves it next to the name.
  SetBox(mOption, -w / 2.0f, RectangleHeight() / 2.0f, w / 2.0f, RectangleHeight());
  const cGUIJYTextNode* node = TextNode(mOption);
  if (cRenderableTextObject* object = mOption.AsText(); object != nullptr && node != nullptr)
    object->SetScaleText(GetOptionName(mSelected), 2, 4, node->mFontSize, kMinimumSize, 1.0f, true, 0.0f);
  SetOptionPos();
}

void cGUIChooser::SetOptionAlpha(float alpha) { SetAlpha(mOption, alpha); }

// Lays the name out in the full width and reads its width a, next to the option's width b. If a +
// b + kGap exceeds w, the name box shrinks to w − b − kShrinkGap and is laid out again. For w = 4,
// a = 3 and b = 1.5, d is 4.55, so the name gets 2.4.
void cGUIChooser::SetOptionPos() {
  const float w = RectangleWidth();
  const float h = RectangleHeight();
  const cGUIJYTextNode* node = TextNode(mName);
  if (node == nullptr) return;
  std::uint16_t upper[kUpperCapacity];
  const Jy::PureUcs2 name = WidgetText::UpperIfAsked(mName, GetNameText(), upper, kUpperCapacity);
  SetBox(mName, -w / 2.0f, h / 2.0f, w, h);
  SetScaleText(mName, name, 2, 4, kMinimumNameSize);
  float a = LaidOutWidth(mName);
  const float b = LaidOutWidth(mOption);
  float d = a + b + kGap;
  if (w < d) {
    SetBox(mName, -w / 2.0f, h / 2.0f, w - b - kShrinkGap, h);
    SetScaleText(mName, name, 2, 4, kMinimumNameSize);
    a = LaidOutWidth(mName);
    d = a + b + kGap;
  }
  float offset = 0.0f;
  // The name's alignment places the pair: 2 centres it, 4 puts it at the left edge, 5 at the right
  // edge. For a centred pair with w = 4 and d = 3.5, the offset is 0.25 and x0 is -1.75.
  switch (node->mHAlign) {
    case 2:
      offset = (w - d) / 2.0f;
      break;
    case 4:
      offset = 0.0f;
      break;
    case 5:
      offset = w - d;
      break;
    default:
      JY_FATAL("a chooser's name is aligned neither centred, left nor right");
  }
  const float x0 = offset - w / 2.0f;
  const bool leftToRight = gApplet.IsTextFromLeftToRight();
  const Jy::PureUcs2 option = GetOptionName(mSelected);
  // For right-to-left text the order swaps: the option starts at x0 and the name follows after the
  // option's width and the gap.
  PlaceAt(mName, leftToRight ? x0 : x0 + b + kGap, name, 2, 4, kMinimumNameSize);
  PlaceAt(mOption, leftToRight ? x0 + a + kGap : x0, option, 2, 4, kMinimumSize);
  // The new text is recoloured for the focus, and the option gets the current fade alpha.
  OnFocusChange();
  SetAlpha(mOption, mCurrentAlpha);
  RestyleName();
}

// ---------------------------------------------------------------- METRO

RTI_DEFINE_CLASS(cMETROChooser)

void cMETROChooser::InitClass(cClassRTIBase* rti, cMETROChooser*) { RTI_ADD_PARENT(rti, cGUIChooserBase); }

void cMETROChooser::PostInitialize() { cGUIChooserBase::PostInitialize(); }

void cMETROChooser::SetupNodes() {
  cGUIChooserBase::SetupNodes();
  if (mOwner.IsValid()) mOption.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Option"));
}

void cMETROChooser::SetOption() {
  const float w = RectangleWidth();
  const float h = RectangleHeight();
  // The option box is placed at the top of the rectangle, kMetroOptionHeight of its height, to
  // measure its laid-out height. SetOptionPos moves it under the name.
  SetBox(mOption, -w / 2.0f, h / 2.0f, w, h * kMetroOptionHeight);
  SetScaleText(mOption, StoredText(), 1, 4, kMinimumSize);
  SetOptionPos();
}

void cMETROChooser::SetOptionAlpha(float alpha) { SetAlpha(mOption, alpha); }

// A vertical stack. The name is laid out with vertical alignment 1 to height a. If a + b + kGap
// exceeds h, its box shrinks to h − b − kShrinkGap. For h = 1, a = 0.6 and b = 0.5, the name gets
// 0.4. The name always comes from the node's own key, never from mNameKey.
void cMETROChooser::SetOptionPos() {
  const float w = RectangleWidth();
  const float h = RectangleHeight();
  const cGUIJYTextNode* node = TextNode(mName);
  if (node == nullptr) return;
  std::uint16_t upper[kUpperCapacity];
  const Jy::PureUcs2 name =
      WidgetText::UpperIfAsked(mName, View(Localised(OwnKey(mName))), upper, kUpperCapacity);
  SetBox(mName, -w / 2.0f, h / 2.0f, w, h);
  SetScaleText(mName, name, 1, 4, kMinimumSize);
  float a = LaidOutHeight(mName);
  const float b = LaidOutHeight(mOption);
  if (h < a + b + kGap) {
    SetBox(mName, -w / 2.0f, h / 2.0f, w, h - b - kShrinkGap);
    SetScaleText(mName, name, 1, 4, kMinimumSize);
    a = LaidOutHeight(mName);
  }
  // The option's box starts just below the name.
  SetBox(mOption, -w / 2.0f, h / 2.0f - a - kGap, w, h * kMetroOptionHeight);
  SetScaleText(mOption, StoredText(), 1, 4, kMinimumSize);
  mOption.SetDefaultTextColor(false);
  SetAlpha(mOption, mCurrentAlpha);
  RestyleName();
}

// ---------------------------------------------------------------- text band

RTI_DEFINE_CLASS(cMETROTextSwitch)

void cMETROTextSwitch::InitClass(cClassRTIBase* rti, cMETROTextSwitch*) {
  RTI_ADD_PARENT(rti, cLinearSwitchBaseComponent);
}

// Both constructors set the band's scroller, so either way of making the switch behaves alike.
cMETROTextSwitch::cMETROTextSwitch() { SetupBand(); }

void cMETROTextSwitch::SetupBand() {
  mAxis = kAxisHorizontal;
  // A tapped option comes to the left edge within a fraction of a second.
  mScroller.maxSpeed = kSettleSpeed;
  mScroller.acceleration = kSettleAcceleration;
  mScroller.deceleration = kSettleAcceleration;
}

cMETROTextSwitch::cMETROTextSwitch(GUI::cGUIComponentGroup* group,
                                   const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path,
                                   std::int32_t id)
    : cLinearSwitchBaseComponent(group, movie, path, id) {
  SetupBand();
}

// Returns any text objects still on screen to the scene and releases them.
cMETROTextSwitch::~cMETROTextSwitch() { DeactivateVisibleOptions(true); }

void cMETROTextSwitch::SetupNodes() {
  cLinearSwitchBaseComponent::SetupNodes();
  if (!mOwner.IsValid()) return;
  mSample.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Sample"));
  HideNodeByConfig();
}

const Jy::PureUcs2 cMETROTextSwitch::GetOptionText(std::int32_t index) const {
  if (index < 0 || index >= mOptions.count) return EmptyText();
  const sOption& option = mOptions[index];
  // A localised key takes precedence. The plain text is shown only when there is no key.
  if (option.key.length > 0) return View(Localised(option.key.view()));
  return option.text.view();
}

std::int32_t cMETROTextSwitch::GetUserData(std::int32_t optionIndex) const {
  return optionIndex >= 0 && optionIndex < mOptions.count ? mOptions[optionIndex].data : -1;
}

cDialSwitchBaseComponent::sOptionInfo cMETROTextSwitch::GetOptionInfo(std::int32_t optionIndex) const {
  if (optionIndex < 0 || optionIndex >= mOptions.count) return {};
  return {mOptions[optionIndex].position, mOptions[optionIndex].size};
}

void cMETROTextSwitch::InitOptions() {
  mPeriod = 0.0f;
  mSample.Hide();
  mReference = -1;
  const cRenderableTextObject* sample = mSample.AsText();
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  const float height = area != nullptr ? area->GetHeight() : 0.0f;
  // Each option's width is measured with the sample's font and size, and kOptionPadding is added.
  // The options lie end to end from 0. With widths 1.2 and 0.8 and padding p, the positions are 0
  // and 1.2 + p, and the period is 2 + 2p. Without a sample font each option is only the padding
  // wide.
  for (std::int32_t i = 0; i < mOptions.count; ++i) {
    sOption& option = mOptions[i];
    float width = 0.0f;
    if (sample != nullptr && sample->GetFont() != nullptr) {
      width = GUI::gGUI.GetTextCreator()
                  .GetTextInfo(GetOptionText(i), *sample->GetFont(),
                               static_cast<std::int32_t>(sample->GetFontSize()), 100.0f, height, 2, 4, 1.0f,
                               true, 0.0f, false)
                  .width;
    }
    option.size = width + kOptionPadding;
    option.position = mPeriod;
    mPeriod += option.size;
  }
  // An empty list keeps the previous limits.
  if (mOptions.count == 0) return;
  const sOption& first = mOptions[0];
  const sOption& last = mOptions[mOptions.count - 1];
  // Settling targets are the first and last option starts. The dial may run half an option's size
  // past them.
  mMinTarget = first.position;
  mMinPosition = first.position - first.size / 2.0f;
  mMaxTarget = last.position;
  mMaxPosition = last.position + last.size / 2.0f;
  mMinIndex = 0;
  // The index is clamped to 127 so it fits its 8-bit field.
  mMaxIndex = static_cast<std::int8_t>(std::min<std::int32_t>(mOptions.count - 1, 127));
  mFirstActivation = false;
  mPosition = first.position;
}

void cMETROTextSwitch::Activate() {
  mOwner.Show();
  cLinearSwitchBaseComponent::Activate();
}

void cMETROTextSwitch::Update(float dt) {
  cLinearSwitchBaseComponent::Update(dt);
  // Every visible option is placed again each frame, so the texts follow the area's world matrix.
  for (std::int32_t i = 0; i < mVisible.count; ++i) Place(mVisible[i]);
}

void cMETROTextSwitch::Deactivated() {
  cLinearSwitchBaseComponent::Deactivated();
  mOwner.Hide();
}

void cMETROTextSwitch::OnDialPositionChanged() {
  const float p = mPosition;
  const float l = mDialLength;
  const std::int32_t n = mOptions.count;
  // The window is [p, p + l). If the visible options still cover both ends, they are only moved.
  // The first option must still contain p, or be option 0 with p before its end. The last option
  // must reach p + l, or be the final option.
  if (mVisible.count > 0) {
    const sVisibleOption& first = mVisible[0];
    const sVisibleOption& last = mVisible[mVisible.count - 1];
    const bool startHeld = p < first.position + first.size && (first.index == 0 || p >= first.position);
    const bool endHeld = p + l >= last.position && (last.index == n - 1 || p + l < last.position + last.size);
    if (startHeld && endHeld) {
      for (std::int32_t i = 0; i < mVisible.count; ++i)
        UpdateVisibleOption(mVisible[i], mVisible[i].position - p - l / 2.0f, p);
      return;
    }
  }
  // Otherwise the set is rebuilt. Options ending at or before p are skipped, and those starting
  // before p + l are added. With starts 0, 1, 2.5, sizes 1, 1.5, 1, p = 0.8 and l = 2, all three
  // are shown.
  DeactivateVisibleOptions(false);
  mVisible.removeAll();
  std::int32_t i = 0;
  while (i < n && mOptions[i].position + mOptions[i].size <= p) ++i;
  for (; i < n && mOptions[i].position < p + l; ++i) {
    sVisibleOption& option = mVisible.add(sVisibleOption{});
    option.index = i;
    option.size = mOptions[i].size;
    option.position = mOptions[i].position;
    SetupVisibleOption(option, 0.0f);
    UpdateVisibleOption(option, option.position - p - l / 2.0f, p);
  }
}

void cMETROTextSwitch::DeactivateVisibleOption(std::int32_t visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= mVisible.count) return;
  auto* text = static_cast<cRenderableTextObject*>(mVisible[visibleIndex].object);
  if (text == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  // The text is taken out of the scene before release. The slot is nulled, so the destructor or a
  // rebuild does not release it twice.
  if (movie.get() != nullptr) text->RemoveRenderableFrom(movie->GetScene());
  text->Release();
  mVisible[visibleIndex].object = nullptr;
}

void cMETROTextSwitch::DeactivateVisibleOptions(bool) {
  for (std::int32_t i = 0; i < mVisible.count; ++i) DeactivateVisibleOption(i);
}

void cMETROTextSwitch::SetupVisibleOption(sVisibleOption& option, float) {
  const cRenderableTextObject* sample = mSample.AsText();
  const cGUIJYTextNode* node = TextNode(mSample);
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  if (sample == nullptr || node == nullptr || rectangle == nullptr || movie.get() == nullptr ||
      rectangle->width <= 0.0f)
    return;
  cGraphicsLib& lib = GUI::gGUI.GetGraphicsLib();
  // Each visible option takes its own text object from the graphics library. It uses the sample's
  // font and size and a box as wide as the option relative to the area, anchored at the
  // rectangle's top-left.
  cRenderableTextObject* text = lib.GetTextObject(node->mMaterialIndex, node->mLarge);
  if (text == nullptr) return;
  const std::int32_t materials = lib.GetTextMaterialCount();
  // The material is looked up only for an index within the library's range. Otherwise it is null.
  Jy::EffectMaterial* material = node->mMaterialIndex >= 0 && node->mMaterialIndex < materials
                                     ? lib.GetTextMaterial(node->mMaterialIndex).material
                                     : nullptr;
  text->Init(sample->GetFont(), rectangle, Jy::Point2_float(0.0f, 0.0f),
             Jy::Point2_float(option.size / rectangle->width, 1.0f), sample->GetFontSize(), material,
             node->mCorrectPixels);
  text->SetText(GetOptionText(option.index), 2, 2, 1.0f, true, 0.0f);
  text->SetColor(node->GetColor());
  text->AddRenderableTo(movie->GetScene());
  option.object = text;
}

void cMETROTextSwitch::Place(const sVisibleOption& option) const {
  auto* text = static_cast<cRenderableTextObject*>(option.object);
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  const Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  if (text == nullptr || rectangle == nullptr) return;
  const float w = rectangle->width;
  // The box starts at the window's left edge; it moves to its offset from
  // the centre, inset a little.
  const float x = option.position - mPosition - mDialLength / 2.0f + kInset * w + w / 2.0f;
  const Jy::Matrix_float& frame = rectangle->worldMatrix();
  Jy::Matrix_float m = frame;
  // The offset runs along the frame's first column, so it is measured in the rectangle's own x
  // units, including any scale.
  for (int k = 0; k < 3; ++k) m.m[12 + k] += x * frame.m[k];
  text->SetWorldMatrix(m);
}

void cMETROTextSwitch::UpdateVisibleOption(sVisibleOption& option, float, float dialPosition) {
  Place(option);
  auto* text = static_cast<cRenderableTextObject*>(option.object);
  // The reference option is the one holding p + 0.05. An option settled exactly at p (into = 0.05)
  // counts, and one just past it does not. For start 1 and size 1.5, p = 0.96 qualifies, but p =
  // 0.94 does not.
  const float into = dialPosition + 0.05f - option.position;
  const bool reference = into > 0.0f && into < option.size;
  if (reference) mReference = option.index;
  if (text != nullptr) text->SetAlpha(reference ? kReferenceAlpha : kOtherAlpha);
}

// The chosen option's start is carried to the dial position, that is, to the window's left edge.
// The index must be valid: GoToIndex checks it, and OnGesture passes a visible option's index.
void cMETROTextSwitch::StartSettling(std::int32_t index) {
  if (mLinked != nullptr) mLinked->StartLinkedSwitch();
  OnScrollStarted();
  mButtonStep = true;
  mState = kSettling;
  mScroller.position = mPosition;
  mScroller.target = mOptions[index].position;
  mTargetIndex = index;
}

void cMETROTextSwitch::OnGesture(GUI::sGestureData& gesture) {
  if (gesture.IsTaken() ||
      (gesture.type != GUI::sGestureData::kTap && gesture.type != GUI::sGestureData::kDragEnd) ||
      !mTouch.IsTouchOver(gesture.touchId) || (gesture.flags & GUI::sGestureData::kFlagRay) == 0)
    return;
  // The gesture is taken as soon as it is over the area, even if it then hits no option.
  gesture.SetTaken();
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  const Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  if (rectangle == nullptr) return;
  const Jy::Point3_float origin(gesture.rayOrigin[0], gesture.rayOrigin[1], gesture.rayOrigin[2]);
  const Jy::Vector3_float along(gesture.rayDirection[0], gesture.rayDirection[1], gesture.rayDirection[2]);
  const float t = mArea.IntersectSegmentMin(origin, along);
  if (t >= 1.5f) return;
  // The hit in the window's frame: along its x axis from its centre.
  const Jy::Matrix_float& frame = rectangle->worldMatrix();
  const float hit[3] = {origin.x + t * along.x - frame.m[12], origin.y + t * along.y - frame.m[13],
                        origin.z + t * along.z - frame.m[14]};
  const float axis = frame.m[0] * frame.m[0] + frame.m[1] * frame.m[1] + frame.m[2] * frame.m[2];
  if (axis <= 0.0f) return;
  // The hit is projected onto the frame's x axis and divided by its squared length. This gives the
  // hit's x from the rectangle's centre in rectangle units.
  const float local = (hit[0] * frame.m[0] + hit[1] * frame.m[1] + hit[2] * frame.m[2]) / axis;
  const float w = rectangle->width;
  // Inverts Place's offset, using the rectangle width for the window length, to find which band
  // position was tapped. Tapping the reference option does nothing.
  const float band = mPosition + local + w * 0.5f - w * kInset;
  for (std::int32_t i = 0; i < mVisible.count; ++i) {
    const sVisibleOption& option = mVisible[i];
    if (band < option.position || band >= option.position + option.size) continue;
    if (option.index == mReference) return;
    StartSettling(option.index);
    gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
    return;
  }
}

void cMETROTextSwitch::GoToIndex(std::int32_t index) {
  // A settle already running, or an index out of range, leaves the dial where it is.
  if (mState != kIdle || index < 0 || index >= mOptions.count) return;
  StartSettling(index);
}

void cMETROTextSwitch::OnProcessLinkedSwitch(float) {
  if (mLinked == nullptr) return;
  const std::int32_t reference = mLinked->GetReferenceOptionIndex();
  if (reference < 0) return;
  const std::int32_t data = mLinked->GetUserData(reference);
  // The option with the same data as the linked switch's reference is found, and its index is
  // mapped to this switch.
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < mOptions.count && found < 0; ++i)
    if (mOptions[i].data == data) found = i;
  if (found < 0) return;
  const sOptionInfo linked = mLinked->GetOptionInfo(reference);
  if (linked.size <= 0.0f) return;
  // f is how far the linked dial stands from its reference option's centre, as a fraction of that
  // option's size. It is applied from this option's start. A negative f moves to the previous
  // option, at 1 + f of its size. For a linked centre of 3, size 2 and position 2.5, f is -0.25,
  // so the dial goes to 0.75 of the previous option.
  float f = (mLinked->GetPosition() - linked.centre) / linked.size;
  if (f < 0.0f && found > 0) {
    --found;
    f += 1.0f;
  }
  mPosition = mOptions[found].position + f * mOptions[found].size;
  OnDialPositionChanged();
}

// ---------------------------------------------------------------- picture

RTI_DEFINE_CLASS(cGUITextureChooser)

void cGUITextureChooser::InitClass(cClassRTIBase* rti, cGUITextureChooser*) {
  RTI_ADD_PARENT(rti, cGUIChooserBase);
}

cGUITextureChooser::~cGUITextureChooser() {
  // The plane is reset to its default texture before the picture it may use is destroyed.
  if (cGUIJYPlaneNode* plane = mBtn.AsPlane()) plane->SetDefaultTexture(false);
  mPicture.Destroy();
}

void cGUITextureChooser::PostInitialize() { cGUIChooserBase::PostInitialize(); }

void cGUITextureChooser::SetupNodes() {
  cGUIChooserBase::SetupNodes();
  if (mOwner.IsValid()) mOption.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Option"));
}

void cGUITextureChooser::SetOption() {
  cGUIJYPlaneNode* plane = mBtn.AsPlane();
  if (plane != nullptr) plane->SetDefaultTexture(false);
  // The old picture is released before the next one is loaded, each time the option changes.
  mPicture.Destroy();
  const Jy::PureUcs2 stored = StoredText();
  std::uint8_t path[kPathCapacity];
  std::int32_t bytes = Jy::Utf8Util::encode(stored.data, stored.length, path, kPathCapacity);
  if (bytes < 0) bytes = 0;
  static constexpr char kSuffix[] = ".jyt";
  // A stored text ending in ".jyt" is loaded as a texture path. Anything else is shown as text.
  // The length check keeps the comparison inside the encoded bytes.
  const bool picture = bytes >= 4 && std::equal(kSuffix, kSuffix + 4, path + bytes - 4);
  cRenderableTextObject* option = mOption.AsText();
  if (picture) {
    mTextMode = false;
    mPicture.Create(Jy::PureString(reinterpret_cast<const char*>(path), bytes), true);
    mPicture.Upload();
    if (plane != nullptr) plane->SetTexture(&mPicture);
    mBtn.Show();
    if (option != nullptr) option->SetText(EmptyText(), 1, 4, 1.0f, true, 0.0f);
  } else {
    mBtn.Hide();
    mTextMode = true;
    if (option != nullptr) option->SetText(stored, 2, 4, 1.0f, true, 0.0f);
  }
  SetOptionPos();
}

void cGUITextureChooser::SetOptionAlpha(float alpha) {
  // The picture does not fade.
  if (mTextMode) SetAlpha(mOption, alpha);
}

// Text mode follows cGUIChooser, but always centred, with no right-to-left swap and an option box
// half the width.
void cGUITextureChooser::SetOptionPos() {
  const float w = RectangleWidth();
  const float h = RectangleHeight();
  const Jy::PureUcs2 name = View(Localised(OwnKey(mName)));
  SetBox(mName, -w / 2.0f, h / 2.0f, w, h);
  SetScaleText(mName, name, 2, 4, kMinimumSize);
  float a = LaidOutWidth(mName);
  const Jy::Matrix_float frame = GetAreaWorldMatrix();
  if (mTextMode) {
    const float b = LaidOutWidth(mOption);
    float d = a + b + kGap;
    if (w < d) {
      SetBox(mName, -w / 2.0f, h / 2.0f, w - b - kShrinkGap, h);
      SetScaleText(mName, name, 2, 4, kMinimumSize);
      a = LaidOutWidth(mName);
      d = a + b + kGap;
    }
    const float x0 = (w - d) / 2.0f - w / 2.0f;
    PlaceAt(mName, x0, name, 2, 4, kMinimumSize);
    SetBox(mOption, x0 + a + kGap, h / 2.0f, w / 2.0f, h);
    if (cRenderableTextObject* object = mOption.AsText())
      object->SetText(StoredText(), 2, 4, 1.0f, true, 0.0f);
    mOption.SetDefaultTextColor(false);
    SetAlpha(mOption, mCurrentAlpha);
  } else {
    // Picture mode centres the name together with a picture kPictureWidth wide. c is the name's
    // left edge, and the picture's centre lies at c + a + kPictureWidth/2 along the area's x axis.
    const float c = (w - a - kPictureWidth) / 2.0f - w / 2.0f;
    PlaceAt(mName, c, name, 2, 4, kMinimumSize);
    if (Jy::Fp::Transformable* space = mBtn.AsSpace()) {
      Jy::Matrix_float m = frame;
      const float x = a + c + kPictureWidth / 2.0f;
      for (int k = 0; k < 3; ++k) m.m[12 + k] += x * frame.m[k];
      space->setWorldMatrix(m);
    }
  }
  RestyleName();
}

/*
 * Implements the two sliders declared in the header and the slide logic they share. Every value
 * change goes through SetValue_, which clamps the value, redraws it and raises the value-set
 * event. SetValue only stores the value and lets the next idle Update redraw it. A held step
 * button calls cSliderSlide::Hold every frame and Update drains it with Take, so a slide ends on
 * the first update with no held event. The plain slider runs a state machine of delay, "in", idle,
 * drag and "out"; the menu-set slider has only idle, drag and hidden.
 */
#include "menu/widgets/Slider.h"

#include <algorithm>

#include "gui/GUI.h"
#include "gui/components/ComponentTouch.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/core/Config.h"
#include "jy/scene/GuideShapes.h"
#include "menu/widgets/WidgetAnim.h"
#include "menu/widgets/WidgetText.h"
#include "shell/StringTable.h"

using WidgetText::Bind;
using WidgetText::Localised;
using WidgetText::SetAlpha;
using WidgetText::TextNode;
using WidgetText::View;

namespace {

// Every stored value passes through here, so both sliders stay within 0 to 1; e.g. 1.02 after a
// step becomes 1.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------- touch area

bool cGUISliderTouchArea::OnTouchEvent(GUI::sTouchEventData& event) {
  // The event is converted for this area first, so the base handler and the slider's later reads
  // of the area's value work in the area's terms.
  GUI::detail::ConvertForArea(event, GetArea());
  return cGUITouchArea::OnTouchEvent(event);
}

void cGUISliderTouchArea::OnGesture(GUI::sGestureData& gesture) {
  GUI::detail::ConvertForArea(gesture, GetArea());
  cGUITouchAreaBase::OnGesture(gesture);
  // Only a cGUISlider owner hears gestures and finger enter or leave; a cMenuSetSliderComponent
  // also owns one of these areas, but the cast fails for it, so wheel steps do nothing there.
  if (auto* slider = dynamic_cast<cGUISlider*>(mOwner)) slider->OnGesture(gesture);
}

void cGUISliderTouchArea::OnTouchEnter(std::int32_t touchId) {
  if (auto* slider = dynamic_cast<cGUISlider*>(mOwner)) slider->OnTouchEnter(touchId);
}

void cGUISliderTouchArea::OnTouchLeave(std::int32_t touchId) {
  if (auto* slider = dynamic_cast<cGUISlider*>(mOwner)) slider->OnTouchLeave(touchId);
  cGUITouchAreaBase::OnTouchLeave(touchId);
}

// ---------------------------------------------------------------- slide

bool cSliderSlide::Hold(std::int32_t button, std::int32_t upButton, std::int32_t downButton) {
  // A slide starts only from the up or down button and remembers which one; while it runs, held
  // events of any other button are refused, so pressing the opposite button does not reverse it.
  if (mDirection == kNone) {
    if (button == upButton)
      mDirection = kUp;
    else if (button == downButton)
      mDirection = kDown;
    else
      return false;
    mHeldButton = button;
    mPending = true;
    return true;
  }
  if (button != mHeldButton) return false;
  // Marks that this update saw the button still held; Take consumes the mark.
  mPending = true;
  return true;
}

// Called once per update. A running slide with no held event since the last call ends here:
// Hold(up) then Take(0.01) gives +0.01, and the next Take with no Hold between gives 0 with ended
// set and clears the slide.
float cSliderSlide::Take(float step, bool& ended) {
  ended = false;
  if (mDirection == kNone) return 0.0f;
  if (!mPending) {
    Clear();
    ended = true;
    return 0.0f;
  }
  mPending = false;
  return mDirection == kUp ? step : -step;
}

void cSliderSlide::Clear() {
  mDirection = kNone;
  mPending = false;
  mHeldButton = -1;
}

float cSliderSlide::FromPlace(float place, float margin) {
  if (place < margin) return 0.0f;
  if (place > 1.0f - margin) return 1.0f;
  const float span = 1.0f - 2.0f * margin;
  return span > 0.0f ? (place - margin) / span : 0.0f;
}

// ---------------------------------------------------------------- slider

RTI_DEFINE_CLASS(cGUISlider)

void cGUISlider::InitClass(cClassRTIBase* rti, cGUISlider*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  // Two interfaces are looked up by class: auto-navigation resolves to mAutoNav through AutoNavOf,
  // and the navigation-node interface resolves to GetNavNode; both give an empty pointer for a
  // null object.
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavOf), false);
  GUI::detail::AddTouchMemberInterface<cGUISlider>(rti);
  rti->AddInterface(new cInterfaceDefinitionBase(&GUI::cGUINavigationNode::s_ClassRTI,
                                                 [](cObjectPtr object) {
                                                   if (object.mObject == nullptr) return cObjectPtr();
                                                   auto* slider = static_cast<cGUISlider*>(object.mObject);
                                                   return cObjectPtr(&slider->GetNavNode(),
                                                                     &GUI::cGUINavigationNode::s_ClassRTI);
                                                 }),
                    false);
}

cObjectPtr cGUISlider::AutoNavOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMAutoNavInterfaceBase* nav = &static_cast<cGUISlider*>(object.mObject)->mAutoNav;
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

cGUISlider::cGUISlider(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                       const Jy::PureString& path, const sDescriptor& descriptor, std::int32_t id,
                       float delay)
    : tBasicNavComponent(group, movie, path, id), mDescriptor(descriptor), mDelay(delay) {}

cGUISlider::cGUISlider() = default;

void cGUISlider::SetupNodes() {
  if (!mOwner.IsValid()) return;
  Bind(mAnim, mOwner, "Anim", false);
  Bind(mScrollAnim, mOwner, "ScrollAnim", true);
  Bind(mCaption, mOwner, "Caption", false);
  Bind(mSlideArea, mOwner, "SlideArea", true);
  Bind(mData, mOwner, "Data", false);
  HideNodeByConfig();
}

void cGUISlider::BindTouchArea() {
  // Needs a bound "SlideArea"; SetMovie calls this again so the touch area follows the new movie's
  // node.
  if (mSlideArea.IsValid())
    mTouch.Init(mSlideArea.GetMovie(), mSlideArea.GetNode(),
                static_cast<cGUITouchAreaBase::eFilters>(mDescriptor.touchFilter),
                cGUITouchAreaBase::kTypeAbsolute);
}

void cGUISlider::PostInitialize() {
  SetupNodes();
  BindTouchArea();
}

void cGUISlider::SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  tBasicNavComponent::SetMovie(movie);
  BindTouchArea();
}

Jy::PureUcs2 cGUISlider::GetTooltip() { return WidgetText::Tooltip(mTooltipKey.view(), mData); }

Jy::PureString cGUISlider::GetDMDClip() const { return WidgetText::DisplayClip(mData); }

Jy::Matrix_float cGUISlider::GetAreaWorldMatrix() const {
  // The owner's world matrix is validated first so the caption rectangle's matrix is current;
  // without a caption rectangle the identity is returned.
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->ValidateWorldMatrix();
  const cGUIJYTextNode* caption = TextNode(mCaption);
  return caption != nullptr && caption->GetRectangle() != nullptr ? caption->GetRectangle()->worldMatrix()
                                                                  : Jy::Matrix_float::identity;
}

Jy::Point2_float cGUISlider::GetAreaSize() const {
  const cGUIJYTextNode* caption = TextNode(mCaption);
  const auto* rectangle = caption != nullptr ? caption->GetRectangle() : nullptr;
  return rectangle != nullptr ? Jy::Point2_float(rectangle->width, rectangle->length)
                              : Jy::Point2_float(0, 0);
}

void cGUISlider::StartClip(const char* name) const {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim == nullptr) return;
  const std::int32_t clip = anim->FindClip(name);
  if (clip >= 0) WidgetAnim::Start(anim, clip);
}

void cGUISlider::ShowValue() {
  // The scroll animation's time shows the value: with a 2 s clip, value 0.25 holds it at 0.5 s.
  if (cGameGUIJYAnim* anim = mScrollAnim.AsAnim())
    WidgetAnim::HoldAt(anim, mValue * WidgetAnim::Length(*anim));
}

// Raises no event; in the idle state Update sees the scroll animation's time differ from the value
// and calls ShowValue.
void cGUISlider::SetValue(float value) { mValue = Clamp01(value); }

void cGUISlider::SetValue_(float value) {
  mValue = Clamp01(value);
  ShowValue();
  GenerateEvent(GUI::kEventValueSet);
}

void cGUISlider::SetValueFromArea() {
  const float t = mTouch.GetValue().y;
  // The area's y runs opposite to the value unless reverse is set: with reverse 0 and no margin, a
  // touch at y 0.2 gives 0.8.
  const float place = mDescriptor.reverse != 0 ? t : 1.0f - t;
  SetValue_(cSliderSlide::FromPlace(place, mDescriptor.endMargin));
}

void cGUISlider::Activate() {
  SetFlags(kFlagActive);
  mState = kWaiting;
  if (const cGUIJYTextNode* node = TextNode(mCaption)) {
    // Greyed while not navigable; later, Enable and Disable change the alpha only while the slider
    // is active.
    SetAlpha(mCaption, HasFlags(kFlagNavigable) ? 1.0f : kDisabledAlpha);
    mCaption.SetDefaultTextColor(false);
    if (mCaptionKey.length > 0) {
      if (cRenderableTextObject* text = mCaption.AsText())
        text->SetScaleText(View(Localised(mCaptionKey.view())), node->mVAlign, node->mHAlign, node->mFontSize,
                           12.0f, 1.0f, true, 0.0f);
    }
  }
  mTimer = 0.0f;
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  // With an "in" clip and a delay above kNoDelay, the slider hides and waits mDelay; with no delay
  // the clip jumps to its end. Without an "in" clip the timer stays 0 and the first update moves
  // on.
  if (WidgetAnim::Rewind(anim, "in") >= 0) {
    if (mDelay > kNoDelay) {
      mTimer = mDelay;
      mOwner.Hide();
    } else {
      anim->SetTime(anim->GetToTime());
    }
  }
  // A slide or wheel settle left over ends without its finished event.
  mSlide.Clear();
  mSettle = -1.0f;
}

void cGUISlider::Update(float dt) {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  const bool playing = anim != nullptr && anim->IsPlaying();
  switch (mState) {
    case kWaiting:
      // A timer of 0 with a dt of 0 still waits one more update.
      if (mTimer >= dt) {
        mTimer -= dt;
        break;
      }
      mOwner.Show();
      if (anim != nullptr) anim->SetPlaying(true);
      // The waiting state serves both the way in and, after Deactivate, the way out; the active
      // flag picks which one follows.
      mState = HasFlags(kFlagActive) ? kAnimatingIn : kAnimatingOut;
      ShowValue();
      break;
    case kAnimatingIn:
      // Touch turns on only after "in" has finished, and only while navigable.
      if (playing) break;
      if (!HasFlags(kFlagActive)) {
        mState = kAnimatingOut;
        break;
      }
      mState = kIdle;
      if (HasFlags(kFlagNavigable)) mTouch.Activate();
      // Focus gained during the way in is shown here, because OnFocused starts the select clip
      // only when idle.
      if (HasFlags(kFlagFocused)) {
        StartClip("select");
        mCaption.SetSelectionTextColor(false);
      }
      break;
    case kIdle: {
      bool ended = false;
      const float step = mSlide.Take(mDescriptor.step, ended);
      if (step != 0.0f) SetValue_(mValue + step);
      if (ended) GenerateEvent(GUI::kEventValueChangeFinished);
      // A touch in the slide area takes over: the slide and any wheel settle end without their
      // finished event.
      if (mTouch.IsProcessing()) {
        mState = kDragging;
        mSlide.Clear();
        mSettle = -1.0f;
        SetValueFromArea();
      } else if (cGameGUIJYAnim* scroll = mScrollAnim.AsAnim();
                 scroll != nullptr && scroll->GetTime() != mValue * WidgetAnim::Length(*scroll)) {
        // Catches up after SetValue, which leaves the scroll animation behind.
        ShowValue();
      }
      // Wheel steps arm mSettle; the finished event comes once less than a frame plus 0.01 s
      // remains, e.g. from 0.3 at 60 fps on the 18th update.
      if (mSettle > 0.0f) {
        const float frame = GUI::gGUI.GetFrameTime() > 0.0f ? GUI::gGUI.GetFrameTime() : dt;
        if (mSettle < frame + 0.01f) {
          mSettle = -1.0f;
          GenerateEvent(GUI::kEventValueChangeFinished);
        } else {
          mSettle -= frame;
        }
      }
      break;
    }
    case kDragging:
      if (mTouch.IsProcessing()) {
        SetValueFromArea();
      } else {
        GenerateEvent(GUI::kEventValueChangeFinished);
        mState = kIdle;
      }
      break;
    case kAnimatingOut:
      if (playing) break;
      // The processing flag set by Deactivate is cleared only once "out" has finished.
      ClearFlags(kFlagProcessing);
      mState = kHidden;
      break;
    default:
      break;
  }
}

void cGUISlider::Deactivate() {
  ClearFlags(kFlagActive);
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim != nullptr) anim->SetPlaying(false);
  // With an "out" clip, the way out waits mDelay in the waiting state. Without one, the in state
  // sees the active flag cleared, moves to the out state, and reaches hidden once the animation is
  // not playing.
  if (WidgetAnim::Rewind(anim, "out") >= 0) {
    mTimer = mDelay;
    mState = kWaiting;
  } else {
    mState = kAnimatingIn;
  }
  mTouch.Deactivate();
  SetFlags(kFlagProcessing);
}

void cGUISlider::Deactivated() {
  // Ends everything at once: no animation, flags and touch off, owner hidden.
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  mState = kHidden;
  mTouch.Deactivate();
  mOwner.Hide();
}

void cGUISlider::Disable() {
  if (HasFlags(kFlagActive)) SetAlpha(mCaption, kDisabledAlpha);
  ClearFlags(kFlagNavigable);
  mTouch.Deactivate();
}

void cGUISlider::Enable() {
  if (HasFlags(kFlagActive)) SetAlpha(mCaption, 1.0f);
  SetFlags(kFlagNavigable);
  mTouch.Activate();
}

bool cGUISlider::OnButtonEvent(GUI::sButtonEventData& event) {
  const std::int32_t id = event.button;
  const bool stepButton = id == mDescriptor.stepUpButton || id == mDescriptor.stepDownButton;
  // Step buttons return true in every state and for every kind of event. Only held events while
  // idle feed the slide, and a slide that starts or keeps running cancels a pending wheel settle.
  if (stepButton && event.kind == GUI::sButtonEventData::kHeld && mState == kIdle) {
    if (mSlide.Hold(id, mDescriptor.stepUpButton, mDescriptor.stepDownButton)) mSettle = -1.0f;
  }
  return stepButton;
}

void cGUISlider::OnGesture(GUI::sGestureData& gesture) {
  if (mState != kIdle || mSlide.IsRunning() || gesture.IsTaken() ||
      gesture.type != GUI::sGestureData::kStep || !mTouch.IsTouchOver(-2))
    return;
  gesture.SetTaken();
  // Each wheel notch moves three steps: step 0.01 and dy 1 add 0.03, and the settle time restarts.
  SetValue_(mValue + mDescriptor.step * kWheelFactor * gesture.dy);
  mSettle = kSettleTime;
}

void cGUISlider::OnFocused() {
  SetFlags(kFlagFocused);
  // Outside the idle state the select clip waits for the way in to end; the focused event is
  // raised either way.
  if (mState == kIdle) {
    StartClip("select");
    mCaption.SetSelectionTextColor(false);
  }
  GenerateEvent(GUI::kEventFocused);
}

void cGUISlider::OnFocusLost() {
  ClearFlags(kFlagFocused);
  mCaption.SetDefaultTextColor(false);
  StartClip("default");
}

// ---------------------------------------------------------------- menu set

RTI_DEFINE_CLASS(cMenuSetSliderComponent)

void cMenuSetSliderComponent::InitClass(cClassRTIBase* rti, cMenuSetSliderComponent*) {
  RTI_ADD_PARENT(rti, cMenuSetBasicComponent);
}

cMenuSetSliderComponent::cMenuSetSliderComponent() = default;

void cMenuSetSliderComponent::SetupNodes() {
  if (!mOwner.IsValid()) return;
  Bind(mArea, mOwner, "Area", true);
  Bind(mAnim, mOwner, "Anim", true);
  Bind(mCaption, mOwner, "Caption", true);
  Bind(mSlideArea, mOwner, "SlideArea", true);
  Bind(mSlideBar, mOwner, "SlideBar", true);
  Bind(mThumb, mOwner, "Thumb", true);
}

void cMenuSetSliderComponent::BindTouchArea() {
  if (mSlideArea.IsValid())
    mSlideTouch.Init(mSlideArea.GetMovie(), mSlideArea.GetNode(),
                     static_cast<cGUITouchAreaBase::eFilters>(mDescriptor.touchFilter),
                     cGUITouchAreaBase::kTypeAbsolute);
}

void cMenuSetSliderComponent::PostInitialize() {
  SetupNodes();
  BindTouchArea();
}

void cMenuSetSliderComponent::SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  cMenuSetBasicComponent::SetMovie(movie);
  BindTouchArea();
}

void cMenuSetSliderComponent::AddTo(GUI::cGUITouchHandler* handler) {
  cMenuSetBasicComponent::AddTo(handler);
  if (handler != nullptr) handler->AddEventHandler(&mSlideTouch);
}

// mShownValue is recorded even when the bar has no rectangle, so Update does not retry every
// frame.
void cMenuSetSliderComponent::PlaceThumb() {
  mShownValue = mValue;
  const cGUIJYRectangleAreaNode* bar = mSlideBar.AsArea();
  const Jy::Fp::Transformable_MaxRectangle* rectangle = bar != nullptr ? bar->GetRectangle() : nullptr;
  if (rectangle == nullptr) return;
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->ValidateWorldMatrix();
  // The thumb moves along the bar's own x axis from its centre: a bar 4 wide at value 0.75 gives x
  // = 1, added to the translation along the first column of the bar's world matrix.
  const float w = rectangle->width;
  const float x = w * mValue - w / 2.0f;
  const Jy::Matrix_float& frame = rectangle->worldMatrix();
  Jy::Matrix_float m = frame;
  for (int k = 0; k < 3; ++k) m.m[12 + k] += x * frame.m[k];
  mThumb.SetWorldMatrix(m);
}

void cMenuSetSliderComponent::SetValue(float value) { mValue = Clamp01(value); }

void cMenuSetSliderComponent::SetValue_(float value) {
  mValue = Clamp01(value);
  PlaceThumb();
  GenerateEvent(GUI::kEventValueSet);
}

void cMenuSetSliderComponent::Activate() {
  SetFlags(kFlagActive);
  // There is no "in" animation: the slider is idle at once, with both touch areas on and the thumb
  // placed.
  mState = 0;
  SetAlpha(mCaption, 1.0f);
  mCaption.SetDefaultTextColor(false);
  mTouch.Activate();
  mSlideTouch.Activate();
  PlaceThumb();
  mSlide.Clear();
}

void cMenuSetSliderComponent::Update(float dt) {
  // The slide area is updated here every frame, in every state.
  mSlideTouch.Update(dt);
  if (mState == 0) {
    bool ended = false;
    const float step = mSlide.Take(mDescriptor.step, ended);
    if (step != 0.0f) SetValue_(mValue + step);
    if (ended) GenerateEvent(GUI::kEventValueChangeFinished);
    // The drag starts on this update, but the value follows the touch from the next one.
    if (mSlideTouch.IsProcessing()) {
      mState = 1;
      mSlide.Clear();
    } else if (mValue != mShownValue) {
      PlaceThumb();
    }
  } else if (mState == 1) {
    if (mSlideTouch.IsProcessing()) {
      // The area's x is used as it is; this slider has no reverse option.
      SetValue_(cSliderSlide::FromPlace(mSlideTouch.GetValue().x, mDescriptor.endMargin));
    } else {
      GenerateEvent(GUI::kEventValueChangeFinished);
      mState = 0;
    }
  }
}

bool cMenuSetSliderComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Unlike the plain slider, a button counts as handled only when it starts or keeps a slide while
  // idle.
  if (event.kind != GUI::sButtonEventData::kHeld || mState != 0) return false;
  return mSlide.Hold(event.button, mDescriptor.stepUpButton, mDescriptor.stepDownButton);
}

void cMenuSetSliderComponent::OnFocused() {
  SetFlags(kFlagFocused);
  // Clip 0 plays on focus and clip 1 on focus lost.
  WidgetAnim::Start(mAnim.AsAnim(), 0);
  GenerateEvent(GUI::kEventFocused);
}

void cMenuSetSliderComponent::OnFocusLost() {
  ClearFlags(kFlagFocused);
  WidgetAnim::Start(mAnim.AsAnim(), 1);
}

void cMenuSetSliderComponent::Deactivate() {
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
  mSlideTouch.Deactivate();
  // Both ways out are immediate: state -1 with no animation.
  mState = -1;
}

void cMenuSetSliderComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagFocused);
  mState = -1;
  mTouch.Deactivate();
  mSlideTouch.Deactivate();
}

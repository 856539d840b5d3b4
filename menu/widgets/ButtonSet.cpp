/*
 * Builds the menu buttons. cLayoutButton measures a button and places it for the layout system.
 * cGUIButtonComponent activates on a confirm press or a tap, and hit-tests touch rays against the
 * "Area" node. cButtonSetButton adds the animated life cycle: a start delay, the
 * "in"/"out"/"select"/"hit"/"default" clips, focus from touches or a navigation layout, a press
 * sound that can delay activation, particles and a tooltip. Its variants change the nodes, the
 * focus routing or the repeat behaviour, and CreateButtonRow lines buttons up in a linear layout.
 */
#include "menu/widgets/ButtonSet.h"

#include <algorithm>
#include <cmath>

#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/GuideShapes.h"
#include "menu/GUISFX.h"
#include "menu/widgets/ButtonTooltip.h"

namespace {

// The model space whose particle effect a button shows while it is selected.
const Jy::PureString kParticleSpace("gui_particle_menu_select");

// A layout steers the focus only while it shows it; otherwise a touch
// focuses the button directly.
bool Steers(const GUI::cGUINavigationLayout* layout) { return layout != nullptr && layout->IsFocusVisible(); }

Sfx SoundOf(std::int32_t slot) { return gGUISFX.GetSlot(slot); }

}  // namespace

// ---------------------------------------------------------------- layout

bool cLayoutButton::OnMeasure(const GUI::sGUILayoutMeasureParam& spec) {
  // Sizes work in hundredths of a scene unit: the width and height are multiplied by 100 into
  // integers, and OnLayout scales back by 0.01.
  mScaled = false;
  mScale = 1.0f;
  const std::int32_t w = static_cast<std::int32_t>(mButton->GetWidth() * 100.0f);
  const std::int32_t h = static_cast<std::int32_t>(mButton->GetHeight() * 100.0f);
  for (std::int32_t axis = 0; axis < 2; ++axis) {
    const GUI::sGUILayoutMeasureParam::sAxis& given = spec[axis];
    const std::int32_t natural = axis == 0 ? w : h;
    bool fit = false;
    switch (given.mode) {
      case GUI::sGUILayoutMeasureParam::kUnspecified:
        break;
      case GUI::sGUILayoutMeasureParam::kExactly:
        // Exactly refits any size other than the natural one, up or down; AtMost only shrinks.
        fit = given.size != natural;
        break;
      case GUI::sGUILayoutMeasureParam::kAtMost:
        fit = given.size < natural;
        break;
      default:
        JY_FATAL("a button was measured with a mode outside 0..2");
    }
    // A zero natural size can't give a ratio, so that axis is left alone.
    if (!fit || natural == 0) continue;
    const float scale = static_cast<float>(given.size) / static_cast<float>(natural);
    // The smaller scale wins.
    if (!mScaled || scale < mScale) mScale = scale;
    mScaled = true;
  }
  // One uniform scale keeps the aspect. Example: a 3.0 x 1.0 button measures 300 x 100. With at
  // most 150 wide and exactly 80 high, the scales are 0.5 and 0.8; 0.5 wins and the size becomes
  // 150 x 50.
  if (mScaled) {
    mMeasuredSize.width = static_cast<std::int32_t>(mScale * static_cast<float>(w));
    mMeasuredSize.height = static_cast<std::int32_t>(mScale * static_cast<float>(h));
  } else {
    mMeasuredSize.width = w;
    mMeasuredSize.height = h;
  }
  return true;
}

// Rounds the magnitude half up to two decimals and keeps the sign. Anything within 0.0001 of zero
// becomes exactly 0. Example: -2.347 gives 234.7 + 0.5 = 235.2, cut to 235, so -2.35.
float cLayoutButton::RoundTranslation(float t) {
  const float magnitude = std::fabs(t);
  if (magnitude <= 0.0001f) return 0.0f;
  const float rounded = static_cast<float>(static_cast<std::int32_t>(magnitude * 100.0f + 0.5f)) / 100.0f;
  return t < 0.0f ? -rounded : rounded;
}

bool cLayoutButton::OnLayout(const GUI::sGUILayoutRefPosition& position, const GUI::sGUILayoutSize&) {
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  // Layout positions are in hundredths. y is negated to flip the layout's axis into the scene's.
  float tx = static_cast<float>(position.x) * 0.01f;
  float ty = -static_cast<float>(position.y) * 0.01f;
  const float scale = mScaled ? mScale : 1.0f;
  if (mScaled) {
    m.m[0] = scale;
    m.m[5] = scale;
    m.m[10] = scale;
  }
  // Shifts the position by half the scaled width to the right and half the scaled height down, so
  // the layout's corner lines up with a button placed by its centre.
  if (mButton->NeedPivotCorrection()) {
    tx += mButton->GetWidth() * 0.5f * scale;
    ty -= mButton->GetHeight() * 0.5f * scale;
  }
  // Both translations are rounded to hundredths, and z is always 0.
  m.m[12] = RoundTranslation(tx);
  m.m[13] = RoundTranslation(ty);
  m.m[14] = 0.0f;
  mButton->SetLayoutPosition(static_cast<Jy::Fp::Transformable*>(position.reference), m);
  return true;
}

// ---------------------------------------------------------------- cGUIButtonComponent

RTI_DEFINE_ABSTRACT_CLASS(cGUIButtonComponent)
void cGUIButtonComponent::InitClass(cClassRTIBase* rti, cGUIButtonComponent*) {
  // The layout-object interface is the button's mLayout member, reached through LayoutObjectOf.
  RTI_ADD_PARENT(rti, cBasicNavComponent);
  rti->AddInterface(
      new cInterfaceDefinitionBase(&GUI::cGUILayoutObjectInterface::s_ClassRTI, &LayoutObjectOf), false);
}

// Returns a pointer into the component itself, so it lives only as long as the component. A null
// object gives an empty pointer.
cObjectPtr cGUIButtonComponent::LayoutObjectOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  GUI::cGUILayoutObjectInterface* layout = &static_cast<cGUIButtonComponent*>(object.mObject)->mLayout;
  return cObjectPtr(layout, &GUI::cGUILayoutObjectInterface::s_ClassRTI);
}

cGUIButtonComponent::cGUIButtonComponent(GUI::cGUIComponentGroup* group,
                                         const Jy::SharedPointer<cGUIJYMovie>& movie,
                                         const Jy::PureString& path, std::int32_t id)
    : cBasicNavComponent(group, movie, path, id), mLayout(this) {}

cGUIButtonComponent::cGUIButtonComponent() : mLayout(this) {}

bool cGUIButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only a confirm press activates. Any other button or event kind is returned unhandled.
  if (event.kind != GUI::sButtonEventData::kPressed || event.button != GUI::eButton::confirm) return false;
  GenerateEvent(GUI::kEventActivated);
  return true;
}

void cGUIButtonComponent::OnGesture(GUI::sGestureData& gesture) {
  // A tap or the end of a drag activates once per gesture. A gesture already taken, or whose touch
  // isn't over this button, is ignored.
  if (gesture.type != GUI::sGestureData::kTap && gesture.type != GUI::sGestureData::kDragEnd) return;
  if (gesture.IsTaken() || !mTouch.IsTouchOver(gesture.touchId)) return;
  gesture.SetTaken();
  GenerateEvent(GUI::kEventActivated);
}

bool cGUIButtonComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  // Only touches that carry a ray can hit. The ray counts as a hit when IntersectSegmentMin
  // against the "Area" node returns less than 1.5.
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
  const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
  const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
  return mArea.IntersectSegmentMin(origin, along) < 1.5f;
}

// Without an area node the width is 0, which OnMeasure then leaves unscaled.
float cGUIButtonComponent::GetWidth() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr ? area->GetWidth() : 0.0f;
}

float cGUIButtonComponent::GetHeight() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr ? area->GetHeight() : 0.0f;
}

void cGUIButtonComponent::SetLayoutPosition(Jy::Fp::Transformable* space, const Jy::Matrix_float& matrix) {
  // Only model nodes can be placed. The world matrix is invalidated before the space and offset
  // change and validated afterwards, so the new placement takes effect at once.
  cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode());
  if (node == nullptr) return;
  node->SetPositionSpace(space);
  node->InvalidateWorldMatrix();
  node->SetOffsetMatrix(matrix);
  node->ValidateWorldMatrix();
}

Jy::Matrix_float cGUIButtonComponent::GetAreaWorldMatrix() {
  // The owner's world matrix is validated first so that the rectangle reflects the latest layout.
  // Without an area or a rectangle, the identity is returned.
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->ValidateWorldMatrix();
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  if (area == nullptr || area->GetRectangle() == nullptr) return Jy::Matrix_float::identity;
  return area->GetRectangle()->worldMatrix();
}

// ---------------------------------------------------------------- cButtonSetButton

RTI_DEFINE_CLASS(cButtonSetButton)
void cButtonSetButton::InitClass(cClassRTIBase* rti, cButtonSetButton*) {
  // The auto-navigation interface is this button's mAutoNav member.
  RTI_ADD_PARENT(rti, cGUIButtonComponent);
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavOf), false);
}

cObjectPtr cButtonSetButton::AutoNavOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMAutoNavInterfaceBase* nav = &static_cast<cButtonSetButton*>(object.mObject)->mAutoNav;
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

cButtonSetButton::cButtonSetButton(GUI::cGUIComponentGroup* group,
                                   const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path,
                                   std::int32_t id, float delay)
    : cGUIButtonComponent(group, movie, path, id), mStartDelay(delay), mAutoNav(this) {
  // Buttons play the press sound by default.
  SetFlags(kFlagPressSound);
}

cButtonSetButton::cButtonSetButton() : mAutoNav(this) { SetFlags(kFlagPressSound); }

void cButtonSetButton::SetupNodes() {
  mLogoFader.Set(mOwner.GetMovie(), mOwner.FindNodeByName("AnimLogoFader.Anim"));
  mIcon.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Icon"));
  // "Anim" and "Area" are looked up with GetNodeByName; the other parts use FindNodeByName.
  mAnim.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Anim"));
  mArea.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Area"));
  mSelection.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Selection"));
  mPressed.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Pressed"));
  mCaption.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Caption"));
  mTooltip.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Tooltip"));
  if (mTooltip.IsValid()) {
    mTooltipAnim.Set(mOwner.GetMovie(), mTooltip.GetNodeByName("Anim"));
    mTooltip.InvalidateWorldMatrix();
    // Only the tooltip's own countdown shows it.
    mTooltip.Hide();
    if (cGUIJYMovieNode* node = mTooltip.GetNode()) node->SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
  } else {
    mTooltipAnim.Invalidate();
  }
  mData.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Data"));
  // Only the button's own Activate shows it, whatever shows the movie.
  mOwner.Hide();
  if (cGUIJYMovieNode* node = mOwner.GetNode()) node->SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
}

void cButtonSetButton::PlayClip(std::int8_t clip, bool reverse) {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  // Clip indexes are stored as int8 with -1 for a missing clip; a missing clip plays nothing.
  if (anim == nullptr || clip < 0) return;
  if (reverse) {
    anim->ActivateClipReverted(clip);
  } else {
    anim->ActivateClip(clip);
  }
  anim->SetPlaying(true);
}

void cButtonSetButton::ShowParticles(bool shown) {
  if (mParticles == nullptr) return;
  // A particle emitter is reset before each show or hide, so its particles start again.
  if (mParticles->isInstanceOf(Jy::Fp::EffectElement_ParticleEmitter::staticTypeInfo())) {
    if (Jy::Fp::ParticleEmitter* emitter =
            static_cast<Jy::Fp::EffectElement_ParticleEmitter*>(mParticles)->emitter())
      emitter->reset();
  }
  cGUIJYMovieNode::ApplyVisibility(mParticles, shown);
}

void cButtonSetButton::Activate() {
  // Activating an active button does nothing. Otherwise the delay restarts from mStartDelay.
  if (HasFlags(kFlagActive)) return;
  mDelayCountdown = mStartDelay;
  mOwner.Show();
  mSelection.Hide();
  mPressed.Hide();
  // Clips are looked up again on each activation, because the anim node can differ between
  // activations.
  mHitClip = mDefaultClip = mSelectClip = -1;
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    mHitClip = static_cast<std::int8_t>(anim->FindClip("hit"));
    mDefaultClip = static_cast<std::int8_t>(anim->FindClip("default"));
    mSelectClip = static_cast<std::int8_t>(anim->FindClip("select"));
    // The button rests at the end of "default", or of "hit" when there is no "default", without
    // playing.
    const std::int8_t rest = mDefaultClip >= 0 ? mDefaultClip : mHitClip;
    if (rest >= 0) {
      anim->ActivateClip(rest);
      anim->SetTime(anim->GetToTime());
      anim->SetPlaying(false);
    }
  }
  mParticles = nullptr;
  if (cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) {
    mParticles = model->FindSpaceByName(kParticleSpace);
    // Particles start hidden and appear only on selection.
    if (mParticles != nullptr) ShowParticles(false);
  }
  mTouch.Activate();
  mTooltipState = 0;
  SetFlags(kFlagActive | kFlagNavigable);
  // OnActivate is the part variants extend; cZRKTableIconButton hides its extra planes before
  // calling it.
  OnActivate();
}

void cButtonSetButton::OnActivate() {
  if (cGameGUIJYAnim* fader = mLogoFader.AsAnim()) {
    // The logo fader plays "off" as the button comes in, and OnDeactivate plays "on" as it leaves.
    const std::int32_t off = fader->FindClip("off");
    if (off >= 0) {
      fader->ActivateClip(off);
      fader->SetPlaying(true);
    }
  }
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  const std::int32_t in = anim != nullptr ? anim->FindClip("in") : -1;
  // "in" waits for the start delay only when in/out is enabled, the clip exists and the delay is
  // below kAnimatedDelayLimit. Otherwise the button goes straight to animating with the clip it
  // already has.
  if (mPlayInAndOut && in >= 0 && mDelayCountdown < kAnimatedDelayLimit) {
    anim->ActivateClip(in);
    anim->SetPlaying(false);
    ChangeState(kWaitingForDelay);
  } else {
    ChangeState(kAnimating);
  }
}

void cButtonSetButton::ShowPressedLook() {
  if (!mPressed.IsValid()) return;
  if (mState == kPressedByTouch || mState == kPressedByButton) {
    mPressed.Show();
  } else {
    mPressed.Hide();
  }
}

void cButtonSetButton::Update(float dt) {
  // States change on many paths (the press sound's end among them).
  ShowPressedLook();
  const cGameGUIJYAnim* fader = mLogoFader.AsAnim();
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  // kFlagProcessing marks the button as busy, and OnButtonEvent ignores confirm presses while it
  // is set. A playing fader sets the flag, but only a stopped main anim clears it.
  if (fader != nullptr && fader->IsPlaying()) SetFlags(kFlagProcessing);
  const bool playing = anim != nullptr && anim->IsPlaying();
  if (playing) {
    SetFlags(kFlagProcessing);
  } else {
    ClearFlags(kFlagProcessing);
  }
  switch (mState) {
    // When the countdown drops below 0, the paused "in" or "out" starts and the state moves to
    // animating. Example: a 0.25 delay with dt 0.1 goes 0.15, 0.05, -0.05, so the clip starts on
    // the third update.
    case kWaitingForDelay:
      SetFlags(kFlagProcessing);
      mDelayCountdown -= dt;
      if (mDelayCountdown < 0.0f) {
        if (cGameGUIJYAnim* a = mAnim.AsAnim()) a->SetPlaying(true);
        ChangeState(kAnimating);
      }
      break;
    case kAnimating:
      SetFlags(kFlagProcessing);
      // Once the clip ends, a focused button takes its touch-pressed or selected look, and an
      // unfocused one takes its normal look.
      if (!playing) {
        if (IsFocused()) {
          SetFocusState(mTouch.IsTouchOver(-1) ? kPressedByTouch : kSelected);
        } else {
          ChangeState(kNormal);
        }
      }
      break;
    case kSelected:
      break;
    // Waits for the press sound. When the sound ends, a held click becomes the activation event.
    // If the click is no longer held, the state returns to normal at once.
    case kWaitingForSound: {
      const bool sounding = gGUISFX.IsSFXPlaying(SoundOf(cGUISFX::SlotPress));
      if (!sounding) {
        if (HasFlags(kFlagClickHeld)) {
          ClearFlags(kFlagClickHeld);
          GenerateEvent(GUI::kEventActivated);
        }
        ChangeState(kNormal);
      } else if (!HasFlags(kFlagClickHeld)) {
        ChangeState(kNormal);
      }
      break;
    }
    // The states left here, such as normal and pressed, don't keep the button busy.
    default:
      ClearFlags(kFlagProcessing);
      break;
  }
  if (mTooltip.IsValid()) UpdateTooltip(dt);
}

void cButtonSetButton::SetFocusState(std::int32_t state) {
  if (state == mState) return;
  SetFlags(kFlagProcessing);
  // A press only takes effect from the selected state, where it plays "hit". From any other state
  // a press request turns into a selection instead.
  if (state == kPressedByTouch || state == kPressedByButton) {
    if (mState == kSelected) {
      PlayClip(mHitClip, false);
      mState = state;
      ShowPressedLook();
      return;
    }
    // Checked again because the request was just rewritten to kSelected.
    state = kSelected;
    if (state == mState) return;
  }
  switch (state) {
    case kSelected:
      if (mState == kPressedByTouch || mState == kPressedByButton) {
        PlayClip(mHitClip, true);
      } else {
        PlayClip(mSelectClip, false);
      }
      mSelection.Show();
      // Particles are reset and shown only when they are hidden, so selecting again doesn't
      // restart them.
      if (mParticles != nullptr && !mParticles->visible) ShowParticles(true);
      mState = kSelected;
      break;
    case kNormal:
      PlayClip(mDefaultClip, false);
      mSelection.Hide();
      if (mParticles != nullptr) ShowParticles(false);
      mState = kNormal;
      break;
    // Any other state is stored without playing a clip.
    default:
      mState = state;
      break;
  }
  ShowPressedLook();
}

void cButtonSetButton::Deactivate() {
  if (!HasFlags(kFlagActive)) return;
  ClearFlags(kFlagActive);
  // Focus and tooltip are dropped first, then the touch stops and the running clip halts before
  // OnDeactivate chooses "out".
  OnFocusLost();
  FinishTooltip();
  mTouch.Deactivate();
  SetFlags(kFlagProcessing);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) anim->SetPlaying(false);
  OnDeactivate();
}

void cButtonSetButton::OnDeactivate() {
  if (cGameGUIJYAnim* fader = mLogoFader.AsAnim()) {
    fader->SetPlaying(false);
    const std::int32_t on = fader->FindClip("on");
    if (on >= 0) {
      fader->ActivateClip(on);
      fader->SetPlaying(true);
    }
  }
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  const std::int32_t out = anim != nullptr ? anim->FindClip("out") : -1;
  // A countdown of exactly -1 makes the button leave without "out". The start delay also applies
  // to "out".
  if (mPlayInAndOut && out >= 0 && mDelayCountdown != -1.0f) {
    anim->ActivateClip(out);
    anim->SetPlaying(false);
    mDelayCountdown = mStartDelay;
    ChangeState(kWaitingForDelay);
  } else {
    ChangeState(kAnimating);
  }
}

void cButtonSetButton::Deactivated() {
  // The visual reset runs only while the movie is shown; the flags and the touch are reset in any
  // case.
  const bool shown = mOwner.GetMovie().get() != nullptr && mOwner.GetMovie()->IsShown();
  if (shown && mOwner.IsValid()) {
    if (cGameGUIJYAnim* fader = mLogoFader.AsAnim()) {
      const std::int32_t on = fader->FindClip("on");
      if (on >= 0) {
        fader->ActivateClip(on);
        fader->SetTime(fader->GetToTime());
      }
      fader->SetPlaying(false);
    }
  }
  // Leaves the button inactive, unfocused, not busy and with no held click, but navigable.
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused | kFlagClickHeld);
  SetFlags(kFlagNavigable);
  mTouch.Deactivate();
  if (shown) {
    if (cGUIJYPlaneNode* icon = mIcon.AsPlane()) icon->SetDefaultTexture(true);
    mOwner.Hide();
    if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
      anim->SetTime(0.0f);
      anim->SetPlaying(false);
    }
  }
}

void cButtonSetButton::Enable() {
  // Does nothing on a button that is already navigable.
  if (HasFlags(kFlagNavigable)) return;
  if (cGUIJYPlaneNode* icon = mIcon.AsPlane()) icon->SetDefaultTexture(false);
  SetFlags(kFlagNavigable);
}

Jy::PureUcs2 cButtonSetButton::GetTooltip() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder == nullptr) return Jy::PureUcs2();
  const Jy::Config* data = mData.AsData();
  // Without a param holder the result is an empty string. Without a "Data" node or a text
  // "Tooltip" key, it is the holder's empty text.
  const Jy::ConfigValue* key = data != nullptr ? data->findConfigValue("Tooltip") : nullptr;
  const Jy::Ucs2& text = key != nullptr && key->isText()
                             ? holder->GetText(Jy::PureString(key->textBytes, key->textLength))
                             : holder->GetEmptyText();
  return Jy::PureUcs2(text.data, text.length);
}

void cButtonSetButton::SetText(const Jy::Ucs2& text) {
  if (!mCaption.IsValid()) return;
  mCaption.SetScaleText(Jy::PureUcs2(text.data, text.length), -1.0f, 12.0f);
}

GUI::cGUINavigationLayout* cButtonSetButton::FocusLayout() const {
  // GetNavNode is called on a non-const this; the layout can be null.
  return const_cast<cButtonSetButton*>(this)->GetNavNode().GetLayout();
}

void cButtonSetButton::PlayPressSound() const { gGUISFX.PlaySFX(SoundOf(cGUISFX::SlotPress)); }

void cButtonSetButton::OnFocused() {
  if (IsFocused()) return;
  SetFlags(kFlagFocused);
  // During the delay or the in/out animation only the flag changes, and Update applies the look
  // once the clip ends. A touch already over the button gives the pressed look only if there is a
  // "hit" clip.
  if (mState != kWaitingForDelay && mState != kAnimating)
    SetFocusState(mTouch.IsTouchOver(-1) && mHitClip >= 0 ? kPressedByTouch : kSelected);
  GenerateEvent(GUI::kEventFocused);
}

void cButtonSetButton::OnFocusLost() {
  if (!IsFocused()) return;
  ClearFlags(kFlagFocused);
  if (mState != kWaitingForDelay && mState != kAnimating) SetFocusState(kNormal);
  GenerateEvent(GUI::kEventFocusLost);
  // A click held for the press sound survives the loss of focus: the button waits for the sound
  // and then activates from Update.
  if (mWaitForSound && HasFlags(kFlagClickHeld) && gGUISFX.IsSFXPlaying(SoundOf(cGUISFX::SlotPress)))
    ChangeState(kWaitingForSound);
}

void cButtonSetButton::OnTouchEnter(std::int32_t) {
  // While the layout shows focus, the touch moves the layout's focus to this button's nav node.
  // Otherwise the button focuses itself.
  if (GUI::cGUINavigationLayout* layout = FocusLayout(); Steers(layout)) {
    layout->SetFocused(&GetNavNode());
  } else {
    OnFocused();
  }
  if (mTooltip.IsValid()) StartTooltip();
}

void cButtonSetButton::OnTouchLeave(std::int32_t touchId) {
  // Touch id -2 skips the focus change and only ends the tooltip. A pressed button falls back to
  // selected, and a button in a state up to kSelected loses focus unless its layout steers focus.
  if (touchId != -2) {
    if (mState <= kSelected) {
      if (!Steers(FocusLayout())) OnFocusLost();
    } else {
      SetFocusState(kSelected);
    }
  }
  if (mTooltip.IsValid()) FinishTooltip();
}

bool cButtonSetButton::OnButtonEvent(GUI::sButtonEventData& event) {
  // Confirm is refused while the button is inactive or busy: during the delay, the in/out
  // animation or the wait for the press sound.
  if (!HasFlags(kFlagActive) || HasFlags(kFlagProcessing)) return false;
  if (event.kind != GUI::sButtonEventData::kPressed || event.button != GUI::eButton::confirm) return false;
  if (HasFlags(kFlagPressSound)) {
    PlayPressSound();
    SetFocusState(kPressedByButton);
    // With the sound wait on, the event comes from Update after the sound ends; otherwise it is
    // generated at once.
    if (mWaitForSound) {
      ChangeState(kWaitingForSound);
      SetFlags(kFlagClickHeld);
    } else {
      GenerateEvent(GUI::kEventActivated);
    }
  } else {
    SetFocusState(kPressedByButton);
    GenerateEvent(GUI::kEventActivated);
  }
  return true;
}

void cButtonSetButton::OnGesture(GUI::sGestureData& gesture) {
  if (gesture.type != GUI::sGestureData::kTap && gesture.type != GUI::sGestureData::kDragEnd) return;
  if (gesture.IsTaken() || !mTouch.IsTouchOver(gesture.touchId)) return;
  gesture.SetTaken();
  // Without a navigation layout, a tap drops the focus this touch gave.
  if (FocusLayout() == nullptr) OnFocusLost();
  // A tap while the tooltip shows only dismisses nothing: it is swallowed.
  if (mTooltip.IsValid() && mTooltipState > 1) return;
  if (HasFlags(kFlagPressSound)) {
    PlayPressSound();
    // With the sound wait on, the click is only marked held, and no event is generated here.
    if (mWaitForSound) {
      SetFlags(kFlagClickHeld);
      return;
    }
  }
  GenerateEvent(GUI::kEventActivated);
}

void cButtonSetButton::StartTooltip() {
  // The tooltip's state, countdown and clip live in this button, and ButtonTooltip works on them.
  ButtonTooltip::Start(mTooltipState, mTooltipCountdown, mTooltipAnim);
}

void cButtonSetButton::UpdateTooltip(float dt) {
  ButtonTooltip::Update(mTooltipState, mTooltipCountdown, mTooltip, mTooltipAnim, dt);
}

void cButtonSetButton::FinishTooltip() { ButtonTooltip::Finish(mTooltipState, mTooltipAnim); }

// ---------------------------------------------------------------- variants

RTI_DEFINE_CLASS(cZRKTableIconButton)
void cZRKTableIconButton::InitClass(cClassRTIBase* rti, cZRKTableIconButton*) {
  RTI_ADD_PARENT(rti, cButtonSetButton);
}

void cZRKTableIconButton::SetupNodes() {
  cButtonSetButton::SetupNodes();
  mPlaneTop.Set(mOwner.GetMovie(), mOwner.FindNodeByName("PlaneTop"));
  mPlaneMid.Set(mOwner.GetMovie(), mOwner.FindNodeByName("PlaneMid"));
  mPlaneBottom.Set(mOwner.GetMovie(), mOwner.FindNodeByName("PlaneBottom"));
  mEggs.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Eggs"));
}

void cZRKTableIconButton::OnActivate() {
  // The extra planes and eggs start hidden on every activation.
  for (const cGUIJYMovieNodeOwner* node : {&mPlaneTop, &mPlaneMid, &mPlaneBottom, &mEggs}) {
    if (node->IsValid()) node->Hide();
  }
  cButtonSetButton::OnActivate();
}

void cZRKTableIconButton::ChangeState(std::int32_t state) {
  // Leaving the start delay also starts the logo fader.
  if (state == kAnimating && mState == kWaitingForDelay) {
    if (cGameGUIJYAnim* fader = mLogoFader.AsAnim()) fader->SetPlaying(true);
  }
  mState = state;
}

RTI_DEFINE_CLASS(cGUIMultiScreenButton)
void cGUIMultiScreenButton::InitClass(cClassRTIBase* rti, cGUIMultiScreenButton*) {
  RTI_ADD_PARENT(rti, cButtonSetButton);
}

void cGUIMultiScreenButton::SetScreenNavNode(cScreenNavNode* node) {
  // Links both ways, so the screen node points back at this button. Focus is dropped whenever the
  // node changes.
  mScreenNode = node;
  if (node != nullptr) node->mButton = this;
  OnFocusLost();
}

void cGUIMultiScreenButton::OnTouchEnter(std::int32_t) {
  // Focus goes through the screen node's layout instead of the button's own nav node.
  GUI::cGUINavigationLayout* layout = mScreenNode != nullptr ? mScreenNode->GetLayout() : nullptr;
  if (Steers(layout)) {
    layout->SetFocused(mScreenNode);
  } else {
    OnFocused();
  }
  if (mTooltip.IsValid()) StartTooltip();
}

void cGUIMultiScreenButton::OnTouchLeave(std::int32_t) {
  if (mScreenNode == nullptr || !Steers(mScreenNode->GetLayout())) OnFocusLost();
  if (mTooltip.IsValid()) FinishTooltip();
}

RTI_DEFINE_CLASS(cPressableGUIButton)
void cPressableGUIButton::InitClass(cClassRTIBase* rti, cPressableGUIButton*) {
  RTI_ADD_PARENT(rti, cButtonSetButton);
}

void cPressableGUIButton::OnGesture(GUI::sGestureData& gesture) {
  // A touch going down over the button activates it at once and starts the auto-repeat. Further
  // downs are ignored while a touch is held.
  if (mHeld || gesture.type != GUI::sGestureData::kDown || !mTouch.IsTouchOver(gesture.touchId)) return;
  mRepeatCountdown = kFirstRepeat;
  mRepeatInterval = kFirstRepeat;
  mHeldTouch = gesture.touchId;
  mHeld = true;
  GenerateEvent(GUI::kEventActivated);
}

void cPressableGUIButton::Update(float dt) {
  cButtonSetButton::Update(dt);
  // Repeats run only while a touch is held and the button is active. They are also skipped in any
  // state other than kNormal that comes before kSelected.
  if (!mHeld || !HasFlags(kFlagActive) || (mState != kNormal && mState < kSelected)) return;
  mRepeatCountdown -= dt;
  if (mRepeatCountdown <= 0.0f) {
    mRepeatCountdown = mRepeatInterval;
    // The first repeat comes kFirstRepeat after the press and the second kFirstRepeat after that.
    // Each later wait is the previous one times kRepeatFactor, never below kShortestRepeat.
    mRepeatInterval = std::max(mRepeatInterval * kRepeatFactor, kShortestRepeat);
    GenerateEvent(GUI::kEventActivated);
  }
}

void cPressableGUIButton::OnTouchLeave(std::int32_t touchId) {
  // Only the held touch leaving ends the repeat; other touches pass straight to the base class.
  if (touchId == mHeldTouch) {
    mHeld = false;
    mHeldTouch = -1;
  }
  cButtonSetButton::OnTouchLeave(touchId);
}

void cPressableGUIButton::Deactivated() {
  // The touch and the hold are dropped before the base teardown.
  mTouch.InvalidateTouch();
  mHeld = false;
  mHeldTouch = -1;
  cButtonSetButton::Deactivated();
}

// ---------------------------------------------------------------- records

RTI_DEFINE_ABSTRACT_CLASS(cMenuSetBasicComponent)
void cMenuSetBasicComponent::InitClass(cClassRTIBase* rti, cMenuSetBasicComponent*) {
  RTI_ADD_PARENT(rti, cGUIButtonComponent);
}

RTI_DEFINE_ABSTRACT_CLASS(cSimpleLabelButton)
void cSimpleLabelButton::InitClass(cClassRTIBase*, cSimpleLabelButton*) {}

// Builds a linear layout with orientation 0, centred vertically, filling its parent with weight 1
// and holding the layout objects of the non-null buttons in the order given. It is wrapped in an
// area-layout component for the named area.
cGUIAreaLayoutComponent* CreateButtonRow(GUI::cGUIComponentGroup* group,
                                         const Jy::SharedPointer<cGUIJYMovie>& movie,
                                         const Jy::PureString& area, std::int32_t id, std::int8_t hAlign,
                                         std::int8_t padding,
                                         std::initializer_list<cButtonSetButton*> buttons) {
  auto* row = new GUI::cGUILayoutLinear;
  auto* params = new GUI::cGUILayoutParam;
  params->mWeight = 1.0f;
  row->SetParams(params);
  row->mOrientation = 0;
  row->mVAlign = GUI::cGUILayoutLinear::kAlignCentre;
  row->mHAlign = hAlign;
  row->mPadding = padding;
  row->mFillParent = true;
  for (cButtonSetButton* button : buttons)
    if (button != nullptr) row->AddChild(&button->GetLayoutObject());
  return new cGUIAreaLayoutComponent(group, movie, area, id, row);
}

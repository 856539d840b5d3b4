/*
 * Shows the info-pane layer's panes as the options of a dial and tells the layer which pane lies
 * under the dial position. The base class builds one option per pane that has valid data or holds
 * focus, each one dial width wide and placed in pane order. It activates pane screens as they
 * enter the dial's window and hands them to the layer's active list, and it deactivates them as
 * they leave. It also reports scroll start and end back to the layer. The default subclass seeks
 * each pane's own slide animation. The JYA subclass parks the panes in numbered page spaces,
 * drives one movie animation and recolours materials. The PageDial helpers hold the work the two
 * subclasses share.
 */
#include "menu/infopane/InfoPaneDialSwitch.h"

#include <cmath>

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/Animation.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/infopane/InfoPane.h"
#include "menu/infopane/InfoPaneLayer.h"

// ---------------------------------------------------------------- base

RTI_DEFINE_ABSTRACT_CLASS(cInfoPaneDialSwitchBase)
void cInfoPaneDialSwitchBase::InitClass(cClassRTIBase* rti, cInfoPaneDialSwitchBase*) {
  // Both parents are registered so that RTI queries for either class find this one.
  RTI_ADD_PARENT(rti, cDialSwitchComponent);
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

cInfoPaneDialSwitchBase::cInfoPaneDialSwitchBase() {
  // Options run along the horizontal axis. The speeds and accelerations tune the dial's scroller.
  mAxis = kAxisHorizontal;
  mButtonSpeed = kButtonSwitchSpeed;
  mScroller.maxSpeed = kScrollerMaxSpeed;
  mScroller.acceleration = kScrollerAcceleration;
  mScroller.deceleration = kScrollerDeceleration;
}

float cInfoPaneDialSwitchBase::Width() const { return AreaLength(); }

// Rebuilds the options from the layer's current panes. mPeriod ends as the sum of the widths, and
// mOptionMask gets bit i (modulo 32) for each pane index i taken. The mask is built the same way
// in cInfoPaneLayer::UpdatePanes, so CheckOptions can compare the two.
void cInfoPaneDialSwitchBase::InitOptions() {
  mOptions.removeAll();
  const float w = Width();
  mPeriod = 0.0f;
  mOptionMask = 0;
  if (mLayer != nullptr) {
    const cInfoPaneLayer::tPanes& panes = mLayer->GetPanes();
    for (std::int32_t i = 0; i < panes.count; ++i) {
      GUI::cGUIScreen* screen = panes[i];
      cInfoPane* pane = cInfoPaneLayer::HandlerOf(screen);
      // A pane without valid data is kept only while it is the focused one, so the dial always has
      // an option to rest on.
      if (pane == nullptr || (!pane->IsDataValid() && screen != mLayer->GetFocusedPane())) continue;
      sOption& option = mOptions.add();
      option = sOption{};
      // The centres are half a width into each slot. With w = 100 and three options they fall at
      // 50, 150 and 250, and mPeriod becomes 300.
      option.centre = (static_cast<float>(mOptions.count - 1) + 0.5f) * w;
      option.width = w;
      option.screen = screen;
      option.pane = pane;
      option.root.Set(screen->GetMovie(), screen->GetMovie()->GetRoot());
      mPeriod += w;
      mOptionMask |= 1u << (static_cast<std::uint32_t>(i) % 32u);
    }
  }
  // A further step during a button switch is taken only this close to its
  // target.
  mArrivalTolerance = 1.5f * w;
  // On first activation the dial starts at the first option's centre.
  if (mFirstActivation && mOptions.count > 0) mPosition = mOptions[0].centre;
}

cDialSwitchBaseComponent::sOptionInfo cInfoPaneDialSwitchBase::GetOptionInfo(std::int32_t index) const {
  // An index out of range yields a default-constructed info.
  if (index < 0 || index >= mOptions.count) return {};
  return {mOptions[index].centre, mOptions[index].width};
}

std::int32_t cInfoPaneDialSwitchBase::FindOption(const GUI::cGUIScreen* screen) const {
  for (std::int32_t i = 0; i < mOptions.count; ++i) {
    if (mOptions[i].screen == screen) return i;
  }
  return -1;
}

// Gives null when the visible entry's index no longer names an option, for example after the
// options were rebuilt with fewer entries.
cInfoPaneDialSwitchBase::sOption* cInfoPaneDialSwitchBase::OptionOf(const sVisibleOption& visible) {
  return visible.index >= 0 && visible.index < mOptions.count ? &mOptions[visible.index] : nullptr;
}

void cInfoPaneDialSwitchBase::CheckOptions(std::uint32_t mask) {
  // An equal mask means the same set of panes, so the options stay as they are.
  if (mask == mOptionMask) return;
  // The visible entries are deactivated and cleared before InitOptions. Their indexes refer to the
  // old option list and would otherwise point at different panes.
  DeactivateVisibleOptions(true);
  mVisible.removeAll();
  InitOptions();
  if (mLayer != nullptr && mLayer->GetFocusedPane() != nullptr)
    UpdateDialPos_Silent(mLayer->GetFocusedPane(), true);
}

// Snaps the dial and its scroller onto the screen's option with zero velocity. A screen without an
// option is ignored. Notifications are sent only when the dial is active and either forced or
// still moving.
void cInfoPaneDialSwitchBase::UpdateDialPos_Silent(GUI::cGUIScreen* screen, bool force) {
  const std::int32_t option = FindOption(screen);
  if (option == -1) return;
  mPosition = mOptions[option].centre;
  mScroller.position = mScroller.target = mPosition;
  mScroller.velocity = 0.0f;
  if (HasFlags(kFlagActive) && (force || mState != kIdle)) {
    mState = kIdle;
    OnDialPositionChanged();
    OnScrollFinished();
  }
}

void cInfoPaneDialSwitchBase::SetupVisibleOption(sVisibleOption& visible, float bandOffset) {
  sOption* option = OptionOf(visible);
  if (option == nullptr) return;
  visible.position = option->centre + bandOffset;
  visible.size = option->width;
  visible.object = option->screen;
  // The pane is activated in dial mode. Every screen other than the focused one joins the layer's
  // active list, so the layer updates and renders it while it slides.
  option->screen->Activate(cInfoPane::kModeDial);
  if (mLayer != nullptr && option->screen != mLayer->GetFocusedPane())
    mLayer->AddToActivePanes(option->screen);
}

void cInfoPaneDialSwitchBase::DeactivateVisibleOption(std::int32_t visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= mVisible.count) return;
  auto* screen = static_cast<GUI::cGUIScreen*>(mVisible[visibleIndex].object);
  if (screen == nullptr) return;
  // Deactivate starts the pane's own deactivation. If the screen is still active afterwards,
  // Deactivated ends it at once.
  screen->Deactivate(cInfoPane::kModeDial);
  if (screen->IsActive()) screen->Deactivated();
  if (mLayer != nullptr) mLayer->RemoveFromActivePanes(screen);
}

void cInfoPaneDialSwitchBase::DeactivateVisibleOptions(bool) {
  for (std::int32_t i = 0; i < mVisible.count; ++i) DeactivateVisibleOption(i);
}

void cInfoPaneDialSwitchBase::OnScrollStarted() {
  // mClickPending lets the first focus change of this scroll play the page-turn sound. It is
  // cleared once the sound has played.
  mClickPending = true;
  mButtonStep = false;
  if (mLayer != nullptr) mLayer->OnScrollStarted(true);
}

void cInfoPaneDialSwitchBase::OnScrollFinished() {
  mButtonStep = false;
  // The dial's own activation rests it before the layer has shown itself.
  if (mLayer != nullptr && mLayer->GetState() >= cInfoPaneLayer::kShowing) mLayer->OnScrollFinished();
  // This runs after the layer's OnScrollFinished has deactivated the non-focused panes, so the
  // pruning here drops exactly the screens that went inactive.
  for (std::int32_t i = 0; i < mVisible.count;) {
    auto* screen = static_cast<GUI::cGUIScreen*>(mVisible[i].object);
    if (screen != nullptr && !screen->IsActive()) {
      mVisible.removeArrayAt(i, 1);
    } else {
      ++i;
    }
  }
}

void cInfoPaneDialSwitchBase::PlayPageTurn() const {
  // A negative scroller velocity picks the forward page slot, and any other velocity picks the
  // backward one.
  const cGUISFX::eSlot slot = mScroller.velocity < 0.0f ? cGUISFX::SlotPage : cGUISFX::SlotPageBack;
  gGUISFX.PlaySFX(gGUISFX.GetSlot(slot));
}

// ---------------------------------------------------------------- default

RTI_DEFINE_CLASS(cInfoPaneDefaultDialSwitch)
void cInfoPaneDefaultDialSwitch::InitClass(cClassRTIBase* rti, cInfoPaneDefaultDialSwitch*) {
  RTI_ADD_PARENT(rti, cInfoPaneDialSwitchBase);
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

// Computes the right and left slide transforms once and gives them to every pane that does not use
// JYA. It does nothing without a layer or without all three dummy spaces.
void cInfoPaneDefaultDialSwitch::InitAnimations(const cGUIJYMovieNodeOwner&) {
  if (mLayer == nullptr) return;
  const Jy::Fp::Transformable* main = mLayer->GetDummySpaceMain();
  const Jy::Fp::Transformable* right = mLayer->GetDummySpaceRight();
  const Jy::Fp::Transformable* left = mLayer->GetDummySpaceLeft();
  Jy::Matrix_float toRight;
  Jy::Matrix_float toLeft;
  if (!PageDial::SlideTransforms(main, right, left, toRight, toLeft)) return;
  const cInfoPaneLayer::tPanes& panes = mLayer->GetPanes();
  for (std::int32_t i = 0; i < panes.count; ++i) {
    cInfoPane* pane = cInfoPaneLayer::HandlerOf(panes[i]);
    if (pane != nullptr && !pane->UsesJYA()) pane->GetPaneAnimation().Init(toRight, toLeft);
  }
}

void cInfoPaneDefaultDialSwitch::UpdateVisibleOption(sVisibleOption& visible, float relativePosition,
                                                     float dialPosition) {
  sOption* option = OptionOf(visible);
  if (option == nullptr || option->pane == nullptr) return;
  const float w = option->width;
  if (!option->pane->UsesJYA() && w > 0.0f)
    option->pane->GetPaneAnimation().Seek(relativePosition / (-2.0f * w) + 0.5f);
  float d = std::fabs(dialPosition - visible.position);
  // Wraps the distance once across the loop. With a period of 300, a dial at 320 and a visible
  // position of 20, d = 300 becomes 0.
  if (d >= mPeriod && mPeriod > 0.0f) d -= mPeriod;
  // Only the option within half its width of the dial position may take focus.
  if (!(std::fabs(d) < visible.size / 2.0f) || mLayer == nullptr) return;
  if (!mLayer->SetFocusedPane(option->screen)) return;
  // The sound needs a focus change, a speed above kSoundSpeed and either a button step or the
  // first change of the scroll.
  if (std::fabs(mScroller.velocity) > kSoundSpeed && (mState == kButtonStep || mClickPending)) {
    PlayPageTurn();
    mClickPending = false;
  }
}

// ---------------------------------------------------------------- JYA

RTI_DEFINE_CLASS(cInfoPaneJYADialSwitch)
void cInfoPaneJYADialSwitch::InitClass(cClassRTIBase* rti, cInfoPaneJYADialSwitch*) {
  RTI_ADD_PARENT(rti, cInfoPaneDialSwitchBase);
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

// Touch input is inverted for this dial.
cInfoPaneJYADialSwitch::cInfoPaneJYADialSwitch() { mTouch.SetInverted(true); }

void cInfoPaneJYADialSwitch::SetupNodes() {
  cInfoPaneDialSwitchBase::SetupNodes();
  // Binds the movie node named "Anim" that SeekTurnAnim drives. If the owner is invalid or the
  // node is missing, the binding is invalidated.
  cGUIJYMovieNode* anim = mOwner.IsValid() ? mOwner.FindNodeByName("Anim") : nullptr;
  if (anim != nullptr)
    mAnimNode.Set(mOwner.GetMovie(), anim);
  else
    mAnimNode.Invalidate();
}

void cInfoPaneJYADialSwitch::Activate() {
  // The page spaces and colour materials are collected again on every activation, before the base
  // activation sets up the options.
  PageDial::CollectPagesAndColors(mOwner, mPages, mColorMats);
  cInfoPaneDialSwitchBase::Activate();
}

void cInfoPaneJYADialSwitch::UpdateVisibleOption(sVisibleOption& visible, float, float dialPosition) {
  sOption* option = OptionOf(visible);
  if (option == nullptr) return;
  // Unlike the default dial, a focus change here plays the sound at any speed.
  const float d = PageDial::LoopOffset(visible.position - dialPosition, mPeriod);
  if (std::fabs(d) > visible.size / 2.0f) return;
  if (mLayer != nullptr && mLayer->SetFocusedPane(option->screen) &&
      (mState == kButtonStep || mClickPending)) {
    PlayPageTurn();
    mClickPending = false;
  }
  // The turn animation follows the offset in option widths. It spans roughly -0.5 to 0.5 because
  // farther options returned above.
  if (visible.size > 0.0f) PageDial::SeekTurnAnim(mAnimNode.AsAnim(), d / visible.size);
  for (std::int32_t i = 0; i < mVisible.count; ++i) {
    sOption* shown = OptionOf(mVisible[i]);
    if (shown == nullptr || !shown->root.IsValid()) continue;
    cGUIJYModelNode* root = cGUIJYModelNode::AsModelNode(shown->root.GetNode());
    // Visible entry i is placed in page space i with render priority -10·i, so entry 0 gets 0 and
    // entry 1 gets -10. Entries beyond the number of page spaces are hidden.
    if (i < mPages.count && root != nullptr) {
      root->SetPositionSpace(mPages[i]);
      shown->root.SetRenderPriority(-10 * i);
    } else {
      shown->root.Hide();
    }
  }
  // The colours start from the option index of the first visible entry.
  if (mVisible.count > 0) SetColors(mVisible[0].index);
}

void cInfoPaneJYADialSwitch::OnScrollFinished() {
  // Rewinds the turn animation. The focused pane is moved back into page space 0 at priority 0,
  // and the colours restart from that pane's index in the layer.
  if (cGameGUIJYAnim* anim = mAnimNode.AsAnim()) anim->SetTime(0.0f);
  GUI::cGUIScreen* focused = mLayer != nullptr ? mLayer->GetFocusedPane() : nullptr;
  if (focused != nullptr && mPages.count > 0) {
    cGUIJYMovie* movie = focused->GetMovie().get();
    cGUIJYModelNode* root = movie != nullptr ? cGUIJYModelNode::AsModelNode(movie->GetRoot()) : nullptr;
    if (root != nullptr) {
      cGUIJYMovieNodeOwner::SetRenderPriority(root, 0);
      root->SetPositionSpace(mPages[0]);
    }
    SetColors(mLayer->IndexOfPane(focused));
  }
  // The base call comes last so the layer's OnScrollFinished sees the pages already reset.
  cInfoPaneDialSwitchBase::OnScrollFinished();
}

// ---------------------------------------------------------------- shared

namespace PageDial {

void CollectPagesAndColors(const cGUIJYMovieNodeOwner& dial, Jy::DynamicArray<Jy::Fp::Transformable*>& pages,
                           Jy::DynamicArray<cGUIJYMovieNodeOwner>& colorMats) {
  pages.removeAll();
  colorMats.removeAll();
  if (!dial.IsValid()) return;
  // When the dial node is a group node that has a parent, the page spaces are looked up on that
  // parent.
  cGUIJYMovieNode* from = dial.GetNode();
  if (dynamic_cast<cGUIJYGroupNode*>(from) != nullptr && from->GetParent() != nullptr)
    from = from->GetParent();
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(from);
  // The page spaces are numbered from 1, and the search stops at the first missing number. If
  // there is no model node, the list stays empty.
  for (std::int32_t n = 1; model != nullptr; ++n) {
    Jy::EmbeddedString<32> name;
    name.format("dummy_info_page%n", n);
    Jy::Fp::Transformable* space = model->FindSpaceByName(name.view());
    if (space == nullptr) break;
    pages.add(space);
  }
  // The colour materials are searched below the dial itself, also from 1 up to the first gap.
  for (std::int32_t n = 1;; ++n) {
    Jy::EmbeddedString<32> name;
    name.format("ColorMat%n", n);
    cGUIJYMovieNode* node = dial.FindNodeByName(name.view());
    if (node == nullptr) break;
    cGUIJYMovieNodeOwner& material = colorMats.add();
    material = cGUIJYMovieNodeOwner();
    material.Set(dial.GetMovie(), node);
  }
}

bool SlideTransforms(const Jy::Fp::Transformable* main, const Jy::Fp::Transformable* right,
                     const Jy::Fp::Transformable* left, Jy::Matrix_float& toRight, Jy::Matrix_float& toLeft) {
  if (main == nullptr || right == nullptr || left == nullptr) return false;
  Jy::Matrix_float inverseMain;
  main->worldMatrix().getInverse(inverseMain);
  // Each result combines the inverse of main's world matrix with the other dummy's world matrix,
  // giving that dummy's place relative to main.
  Jy::multiply(&toRight, &inverseMain, &right->worldMatrix());
  Jy::multiply(&toLeft, &inverseMain, &left->worldMatrix());
  return true;
}

float LoopOffset(float offset, float period) {
  if (period > 0.0f) {
    // Only one period is removed or added. With a period of 300, an offset of 350 becomes 50, but
    // an offset of 700 becomes only 400.
    if (offset > period) offset -= period;
    if (offset < -period) offset += period;
  }
  return offset;
}

void SeekTurnAnim(cGameGUIJYAnim* anim, float q) {
  const Jy::Fp::Animation* animation = anim != nullptr ? anim->GetAnimation() : nullptr;
  // The call needs two clips and a positive rate, because the times are frames divided by rate.
  if (animation == nullptr || animation->clips.count < 2 || !(animation->rate > 0.0f)) return;
  const auto start = [&](std::int32_t clip) { return animation->clips[clip].start / animation->rate; };
  const float length0 = (animation->clips[0].end - animation->clips[0].start) / animation->rate;
  // Both directions use clip 0's length. With rate 30, clip 0 spanning 0–30 and clip 1 starting at
  // 60, q = 0.25 gives 2.25 and q = -0.25 gives 0.25.
  anim->SetTime(q > 0.0f ? start(1) + q * length0 : start(0) - q * length0);
}

void SetColors(const Jy::DynamicArray<cGUIJYMovieNodeOwner>& colorMats, std::int32_t first,
               std::int32_t optionCount) {
  if (colorMats.count == 0) return;
  const cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current();
  if (holder == nullptr) return;
  const Jy::DynamicArray<std::int32_t>& colors = holder->GetColors();
  const std::int32_t m = colors.count < optionCount ? colors.count : optionCount;
  // An empty colour table (or no option) recolours nothing: there is no
  // colour to wrap into.
  if (m <= 0) return;
  for (std::int32_t i = 0; i < colorMats.count; ++i) {
    // The double modulo keeps k non-negative for a negative first value. With m = 3 and first =
    // -1, material 0 takes colour 2.
    const std::int32_t k = ((first + i) % m + m) % m;
    const auto bits = static_cast<std::uint32_t>(colors[k]);
    Jy::EffectMaterial* material = colorMats[i].AsMaterial(0);
    if (material == nullptr) continue;
    const std::int32_t index = material->findParameterIndexByName(Jy::PureString("color"));
    if (index < 0) continue;
    // Each colour is read as packed RGB, with bits 16–23 as red, 8–15 as green and 0–7 as blue,
    // each scaled to the range 0 to 1.
    const auto channel = [bits](int shift) { return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f; };
    material->animatableSet(index, Jy::Point3_float{channel(16), channel(8), channel(0)});
  }
}

}  // namespace PageDial

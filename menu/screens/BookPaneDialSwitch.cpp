/*
 * Dial switches that turn the pages of a cBookScreen. The base dial makes each page an option one
 * area length wide, laid side by side along a horizontal dial whose period is the page count times
 * that width. It activates pages as they come into view and seeks each page's turn by its offset
 * from the dial. The page whose band holds the dial becomes active, with a turn sound. When
 * scrolling ends, every visible option except the current page is dropped. The baked variant seeks
 * one shared "Anim" turn animation instead, places visible pages into collected position spaces in
 * order and colours by the first visible page.
 */
#include "menu/screens/BookPaneDialSwitch.h"

#include <cmath>

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYModelNode.h"
#include "menu/GUISFX.h"
#include "menu/infopane/InfoPaneDialSwitch.h"
#include "menu/screens/BookScreen.h"

// Empty; calling it only makes the linker keep this file.
void EnsureBookPaneDialsLinked() {}

// ---------------------------------------------------------------- default

RTI_DEFINE_CLASS(cBookPaneDialSwitch)
void cBookPaneDialSwitch::InitClass(cClassRTIBase* rti, cBookPaneDialSwitch*) {
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

cBookPaneDialSwitch::cBookPaneDialSwitch() {
  // A horizontal dial with fixed button and scroller speeds.
  mAxis = kAxisHorizontal;
  mButtonSpeed = kButtonSwitchSpeed;
  mScroller.maxSpeed = kScrollerMaxSpeed;
  mScroller.acceleration = kScrollerAcceleration;
  mScroller.deceleration = kScrollerDeceleration;
}

void cBookPaneDialSwitch::InitOptions() {
  mOptions.removeAll();
  const float w = AreaLength();
  const std::int32_t pages = mBook != nullptr ? mBook->GetPageCount() : 0;
  for (std::int32_t j = 0; j < pages; ++j) {
    sOption& option = mOptions.add();
    // With area length 200 and three pages, the centres are 100, 300 and 500, each 200 wide, and
    // the period is 600.
    option = sOption{w / 2.0f + static_cast<float>(j) * w, w, j};
  }
  mPeriod = static_cast<float>(pages) * w;
  // A Next or Prev that arrives while the dial is still further than this
  // from its target is ignored.
  mArrivalTolerance = 1.5f * w;
  // An out-of-range start page falls back to page 0; with no pages the position is left as it was.
  if (mStartPage < 0 || mStartPage >= mOptions.count) mStartPage = 0;
  if (mOptions.count > 0) mPosition = mOptions[mStartPage].centre;
}

cDialSwitchBaseComponent::sOptionInfo cBookPaneDialSwitch::GetOptionInfo(std::int32_t index) const {
  // An out-of-range index answers default option info.
  if (index < 0 || index >= mOptions.count) return {};
  return {mOptions[index].centre, mOptions[index].width};
}

const cBookPaneDialSwitch::sOption* cBookPaneDialSwitch::OptionOf(const sVisibleOption& visible) const {
  return visible.index >= 0 && visible.index < mOptions.count ? &mOptions[visible.index] : nullptr;
}

void cBookPaneDialSwitch::OnDialPositionChanged() {
  // A single page stays where it is whatever the input.
  if (mOptions.count <= 1 && mOptions.count > 0) mPosition = mOptions[0].centre;
  DefaultOnDialPositionChanged();
}

void cBookPaneDialSwitch::SetupVisibleOption(sVisibleOption& visible, float bandOffset) {
  const sOption* option = OptionOf(visible);
  if (option == nullptr) return;
  visible.position = option->centre + bandOffset;
  visible.size = option->width;
  // The page is activated in the book when its option becomes visible; DeactivateVisibleOption
  // undoes this.
  if (mBook != nullptr) mBook->ActivatePage(option->page);
}

void cBookPaneDialSwitch::DeactivateVisibleOption(std::int32_t visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= mVisible.count || mBook == nullptr) return;
  const sOption* option = OptionOf(mVisible[visibleIndex]);
  if (option != nullptr) mBook->DeactivatePage(option->page);
}

void cBookPaneDialSwitch::DeactivateVisibleOptions(bool) {
  // The flag is ignored; every visible option is deactivated.
  for (std::int32_t i = 0; i < mVisible.count; ++i) DeactivateVisibleOption(i);
}

void cBookPaneDialSwitch::PlayPageTurn() const {
  // Negative velocity plays SlotBookPage; zero or positive plays SlotBookPageBack.
  const cGUISFX::eSlot slot = mScroller.velocity < 0.0f ? cGUISFX::SlotBookPage : cGUISFX::SlotBookPageBack;
  gGUISFX.PlaySFX(gGUISFX.GetSlot(slot));
}

void cBookPaneDialSwitch::UpdateVisibleOption(sVisibleOption& visible, float relativePosition,
                                              float dialPosition) {
  const sOption* option = OptionOf(visible);
  if (option == nullptr || mBook == nullptr || !(option->width > 0.0f)) return;
  const std::int32_t orientation = mBook->GetOrientation();
  // Orientations 1 and 3 use mPageRatioP, all others mPageRatio.
  const float ratio = orientation == 1 || orientation == 3 ? mPageRatioP : mPageRatio;
  // With ratio 1, width 200 and relative position 100, the seek is 0.5 - 100/400 = 0.25; a
  // relative position of 0 seeks 0.5.
  mBook->SeekPage(option->page, 0.5f - ratio * relativePosition / (2.0f * option->width));
  float d = std::fabs(dialPosition - visible.position);
  if (mPeriod > 0.0f) d = std::fmod(d, mPeriod);
  // The distance is folded into half a period. With dial 20, centre 560 and period 600, 540 folds
  // to 60, under half a width of 200, so this page is under the dial.
  if (mPeriod > 0.0f && d > mPeriod / 2.0f) d = mPeriod - d;
  if (!(d < visible.size / 2.0f)) return;
  if (!mBook->SetActivePage(option->page)) return;
  // The sound needs SetActivePage to answer true and enough speed. Clearing mUserScroll means a
  // drag plays at most one turn sound, unless the state is kButtonStep.
  if (std::fabs(mScroller.velocity) > kSoundSpeed && (mState == kButtonStep || mUserScroll)) {
    PlayPageTurn();
    mUserScroll = false;
  }
}

void cBookPaneDialSwitch::OnScrollStarted() {
  // Set even without a book, so the next page change can play a sound.
  mUserScroll = true;
  if (mBook == nullptr) return;
  // The shared scroll bar loses its target only when there is more than one page.
  if (mBook->GetSharedScrollBar() != nullptr && mBook->GetPageCount() > 1)
    mBook->GetSharedScrollBar()->SetTarget(nullptr);
  mBook->SetMoving(true);
}

void cBookPaneDialSwitch::OnScrollFinished() {
  mButtonStep = false;
  if (mBook == nullptr) {
    mState = kIdle;
    return;
  }
  mBook->OnScrollFinished();
  // The index moves on only when nothing is removed, so the element shifted into slot i is checked
  // too.
  for (std::int32_t i = 0; i < mVisible.count;) {
    const sOption* option = OptionOf(mVisible[i]);
    if (option == nullptr || option->page != mBook->GetCurrentPage()) {
      mVisible.removeArrayAt(i, 1);
    } else {
      ++i;
    }
  }
  mState = kIdle;
}

// ---------------------------------------------------------------- baked animation

RTI_DEFINE_CLASS(cBookPaneJYADialSwitch)
void cBookPaneJYADialSwitch::InitClass(cClassRTIBase* rti, cBookPaneJYADialSwitch*) {
  RTI_ADD_PARENT(rti, cBookPaneDialSwitch);
  // Registered with both parents, so either can be found through the registry.
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

// Touch input on this variant is inverted.
cBookPaneJYADialSwitch::cBookPaneJYADialSwitch() { mTouch.SetInverted(true); }

void cBookPaneJYADialSwitch::SetupNodes() {
  cBookPaneDialSwitch::SetupNodes();
  // Without a node named "Anim", the anim node is invalid and no turn animation is seeked.
  cGUIJYMovieNode* anim = mOwner.IsValid() ? mOwner.FindNodeByName("Anim") : nullptr;
  if (anim != nullptr)
    mAnimNode.Set(mOwner.GetMovie(), anim);
  else
    mAnimNode.Invalidate();
}

void cBookPaneJYADialSwitch::Activate() {
  // Position spaces and colour materials are collected before the base activation, which sets up
  // the visible pages.
  PageDial::CollectPagesAndColors(mOwner, mPages, mColorMats);
  cBookPaneDialSwitch::Activate();
}

void cBookPaneJYADialSwitch::PlacePage(std::int32_t page, std::int32_t space) {
  if (mBook == nullptr) return;
  for (const cBookScreen::sActivePage& active : mBook->GetActivePages()) {
    if (active.page != page) continue;
    const cGUIJYMovieNodeOwner& node = active.slot->page;
    cGUIJYModelNode* model = node.IsValid() ? cGUIJYModelNode::AsModelNode(node.GetNode()) : nullptr;
    if (model == nullptr) return;
    // A page beyond the collected spaces is hidden rather than placed.
    if (space >= mPages.count) {
      node.Hide();
      return;
    }
    model->SetPositionSpace(mPages[space]);
    node.InvalidateWorldMatrix();
    model->ValidateWorldMatrix();
    // Deeper spaces get lower priority: space 0 gets 0 and space 2 gets -20.
    node.SetRenderPriority(-10 * space);
    if (active.slot->textNode.IsValid())
      active.slot->textNode.SetWorldBorder(
          active.slot->clip.IsValid() ? active.slot->clip : mBook->GetClipArea(), 0);
    // Only the first active entry for the page is placed.
    return;
  }
}

void cBookPaneJYADialSwitch::UpdateVisibleOption(sVisibleOption& visible, float, float dialPosition) {
  const sOption* option = OptionOf(visible);
  if (option == nullptr || mBook == nullptr) return;
  const float o = PageDial::LoopOffset(visible.position - dialPosition, mPeriod);
  if (std::fabs(o) > visible.size / 2.0f) return;
  // Unlike the base dial, the sound here does not depend on the scroll speed.
  if (mBook->SetActivePage(option->page) && (mState == kButtonStep || mUserScroll)) {
    PlayPageTurn();
    mUserScroll = false;
  }
  // The offset passed the half-size check above, so o / size lies within -0.5..0.5.
  if (visible.size > 0.0f) PageDial::SeekTurnAnim(mAnimNode.AsAnim(), o / visible.size);
  for (std::int32_t i = 0; i < mVisible.count; ++i) {
    const sOption* shown = OptionOf(mVisible[i]);
    // The visible option at index i goes into position space i.
    if (shown != nullptr) PlacePage(shown->page, i);
  }
  if (mVisible.count > 0) {
    const sOption* first = OptionOf(mVisible[0]);
    if (first != nullptr) SetColors(first->page);
  }
}

void cBookPaneJYADialSwitch::OnScrollFinished() {
  // The turn animation rewinds and the current page takes space 0 before the base drops the other
  // visible options.
  if (cGameGUIJYAnim* anim = mAnimNode.IsValid() ? mAnimNode.AsAnim() : nullptr) anim->SetTime(0.0f);
  if (mBook != nullptr && mBook->GetCurrentPage() >= 0) {
    PlacePage(mBook->GetCurrentPage(), 0);
    SetColors(mBook->GetCurrentPage());
  }
  cBookPaneDialSwitch::OnScrollFinished();
}

void cBookPaneJYADialSwitch::SetColors(std::int32_t page) {
  PageDial::SetColors(mColorMats, page, mOptions.count);
}

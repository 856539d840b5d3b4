/*
 * Keeps the input focus on a graph of navigation nodes linked up, down, left and right. The links
 * make the nodes join the layout. The layout tracks the focused node, the first node, and whether
 * the focus is shown, which is on from the start only on a TV device. A button event goes first to
 * the focused node, and arrows it does not consume move the focus through DoNavigation.
 * CheckFocusedObject moves the focus away from a node that has become inactive. The embedded
 * layout forwards its focus events to an inner layout.
 */
#include "gui/screens/GUINavigationLayout.h"

#include "gui/GUI.h"
#include "gui/input/GUIButtonEvent.h"

namespace GUI {

namespace {

bool OnTelevision() {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  return holder != nullptr && holder->IsRunningOnTVDevice();
}

void PlayStep(const cGUINavigationNode* node) {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  if (holder == nullptr) return;
  // A step sound of -1 plays the default step effect.
  if (node->mStepSound == -1) {
    holder->PlayDefaultStepSFX();
  } else {
    holder->PlaySFX(node->mStepSound);
  }
}

}  // namespace

RTI_DEFINE_ABSTRACT_CLASS(cGUINavigationNode)

void cGUINavigationNode::InitClass(cClassRTIBase*, cGUINavigationNode*) {}

void cGUINavigationNode::SetFocused() {
  if (mLayout != nullptr) mLayout->SetFocused(this);
}

cGUINavigationLayout::cGUINavigationLayout() : mFocusVisible(OnTelevision()) {}

void cGUINavigationLayout::Join(cGUINavigationNode* node) {
  // Joining only records the layout and leaves the links as they are.
  if (node != nullptr) node->mLayout = this;
}

void cGUINavigationLayout::Leave(cGUINavigationNode* node) {
  if (node == nullptr || node->mLayout != this) return;
  // A node leaving while focused loses the focus through MakeFocused, and it stops being the first
  // node.
  if (mFocused == node) MakeFocused(nullptr);
  if (mFirst == node) mFirst = nullptr;
  node->mLayout = nullptr;
}

void cGUINavigationLayout::SetVLink(cGUINavigationNode* upper, cGUINavigationNode* lower) {
  if (upper == nullptr || lower == nullptr) return;
  upper->mDown = lower;
  lower->mUp = upper;
  Join(upper);
  Join(lower);
}

void cGUINavigationLayout::SetHLink(cGUINavigationNode* left, cGUINavigationNode* right) {
  if (left == nullptr || right == nullptr) return;
  left->mRight = right;
  right->mLeft = left;
  Join(left);
  Join(right);
}

void cGUINavigationLayout::SetVPath(cGUINavigationNode* upper, cGUINavigationNode* middle,
                                    cGUINavigationNode* lower) {
  // Only the middle node's up and down links are set, and nulls are allowed. Neither neighbour
  // gets a link back, and no node joins the layout.
  if (middle == nullptr) return;
  middle->mUp = upper;
  middle->mDown = lower;
}

void cGUINavigationLayout::MakeFocused(cGUINavigationNode* node) {
  // The callbacks run only while the focus is shown. Otherwise just the pointer changes.
  if (mFocused != nullptr && mFocusVisible) mFocused->OnFocusLost();
  mFocused = node;
  if (mFocused != nullptr && mFocusVisible) mFocused->OnFocused();
}

void cGUINavigationLayout::SetFocused(cGUINavigationNode* node) {
  // The same node is focused again when it reports itself unfocused, so it gets OnFocusLost
  // followed by OnFocused.
  if (node != mFocused || (node != nullptr && !node->IsFocused())) MakeFocused(node);
  CheckFocusedObject();
}

void cGUINavigationLayout::CheckFocusedObject(bool) {
  // An empty focus falls back to the first node. An inactive one is then moved down, up, right or
  // left, to the first node, or else cleared.
  if (mFocused == nullptr) MakeFocused(mFirst);
  if (mFocused == nullptr || mFocused->IsNavigationActive()) return;
  // Away from a node that can no longer hold the focus, in this order.
  if (DoNavigation(&cGUINavigationNode::GetDown, Jy::Point2_float(0.0f, -1.0f))) return;
  if (DoNavigation(&cGUINavigationNode::GetUp, Jy::Point2_float(0.0f, 1.0f))) return;
  if (DoNavigation(&cGUINavigationNode::GetRight, Jy::Point2_float(1.0f, 0.0f))) return;
  if (DoNavigation(&cGUINavigationNode::GetLeft, Jy::Point2_float(-1.0f, 0.0f))) return;
  if (mFirst != nullptr && mFirst->IsNavigationActive()) {
    MakeFocused(mFirst);
    return;
  }
  if (mFocusVisible) mFocused->OnFocusLost();
  mFocused = nullptr;
}

void cGUINavigationLayout::OnActivate() {
  mFocusVisible = OnTelevision();
  CheckFocusedObject();
  if (mFocused != nullptr && mFocusVisible) mFocused->OnFocused();
}

void cGUINavigationLayout::OnDeactivate() { mFocusVisible = OnTelevision(); }

void cGUINavigationLayout::Enable() {
  if (mFocusVisible) return;
  mFocusVisible = true;
  CheckFocusedObject();
  if (mFocused != nullptr) mFocused->OnFocused();
}

void cGUINavigationLayout::Disable() {
  if (!mFocusVisible) return;
  mFocusVisible = false;
  if (mFocused != nullptr) mFocused->OnFocusLost();
}

void cGUINavigationLayout::OnFocused() {
  if (!mFocusVisible) return;
  CheckFocusedObject();
  if (mFocused != nullptr) mFocused->OnFocused();
}

void cGUINavigationLayout::OnFocusLost() {
  if (mFocusVisible && mFocused != nullptr) mFocused->OnFocusLost();
}

bool cGUINavigationLayout::OnButtonEvent(sButtonEventData& event) {
  // While the focus is hidden, any button except hiddenFocus only reveals the focus and is
  // consumed.
  if (!mFocusVisible && event.button != eButton::hiddenFocus) {
    // The first press only shows where the focus is.
    if (mFocused != nullptr) mFocused->OnFocused();
    mFocusVisible = true;
    return true;
  }
  if (mFocused != nullptr && mFocused->OnButtonEvent(event)) return true;
  // Held buttons are offered to the focused node but never move the focus.
  if (event.IsHeld()) return false;
  switch (event.button) {
    case eButton::down:
      return DoNavigation(&cGUINavigationNode::GetDown, Jy::Point2_float(0.0f, -1.0f));
    case eButton::right:
      return DoNavigation(&cGUINavigationNode::GetRight, Jy::Point2_float(1.0f, 0.0f));
    case eButton::left:
      return DoNavigation(&cGUINavigationNode::GetLeft, Jy::Point2_float(-1.0f, 0.0f));
    case eButton::up:
      return DoNavigation(&cGUINavigationNode::GetUp, Jy::Point2_float(0.0f, 1.0f));
    default:
      return false;
  }
}

bool cGUINavigationLayout::DoNavigation(Neighbour neighbour, Jy::Point2_float direction) {
  if (mFocused == nullptr) return false;
  cGUINavigationNode* target = nullptr;
  // A navigation callback, when set, replaces the walk along links.
  if (mNavigation.object != nullptr) {
    target = mNavigation(mFocused, direction);
  } else {
    // For example, with A down to B (inactive) down to C (active), the walk takes 2 links and the
    // target is C. Reaching null stops the walk, and so does coming back to the focused node. The
    // walk also ends, returning false, after kMaxLinks links.
    cGUINavigationNode* walk = mFocused;
    std::int32_t links = 0;
    for (;;) {
      walk = (walk->*neighbour)();
      ++links;
      if (walk == nullptr || walk == mFocused || walk->IsNavigationActive()) break;
      if (links >= kMaxLinks) return false;
    }
    target = walk;
  }
  if (target == nullptr) return false;
  // Coming back to the focused node consumes the button without a sound or a change.
  if (target == mFocused) return true;
  PlayStep(target);
  MakeFocused(target);
  return true;
}

void cGUIEmbeddedNavigationLayout::OnFocused() {
  mFocused = true;
  mLayout.CheckFocusedObject();
  // The inner focus is repaired first and is shown only if the inner layout shows the focus.
  if (mLayout.GetFocused() != nullptr && mLayout.IsFocusVisible()) mLayout.GetFocused()->OnFocused();
}

void cGUIEmbeddedNavigationLayout::OnFocusLost() {
  mFocused = false;
  if (mLayout.GetFocused() != nullptr) mLayout.GetFocused()->OnFocusLost();
}

void cGUIEmbeddedNavigationLayout::OnDeactivate() {
  mLayout.OnDeactivate();
  mFocused = false;
}

}  // namespace GUI

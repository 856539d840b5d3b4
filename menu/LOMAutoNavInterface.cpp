/*
 * Picks the GUI navigation node that a directional move lands on. Each node is a box, with its
 * centre from its world matrix's translation and its half sizes from its size and scale. The
 * candidates ahead of the current box are scored by how near they are along the move and how far
 * off they sit across it. A group that holds an inner focus lets its focused member compete with
 * the outer candidates, while cLOMArtificalAutoNavGroupNode builds such a group from a rectangle
 * and a member list. cLOMAutoNavMove gathers the current entry and the candidates before Navigate
 * runs, and a scoped cLOMAutoNavScreenExtent sets the screen size that the scores are measured
 * against.
 */
#include "menu/LOMAutoNavInterface.h"

#include <cmath>

#include "gui/GUI.h"
#include "gui/components/GUIComponent.h"
#include "gui/screens/GUIScreen.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Scene.h"
#include "shell/DisplayManager.h"

RTI_DEFINE_CLASS(cLOMAutoNavInterfaceBase)
void cLOMAutoNavInterfaceBase::InitClass(cClassRTIBase*, cLOMAutoNavInterfaceBase*) {}

RTI_DEFINE_CLASS(cLOMAutoNavInterfaceGroupBase)
void cLOMAutoNavInterfaceGroupBase::InitClass(cClassRTIBase* rti, cLOMAutoNavInterfaceGroupBase*) {
  RTI_ADD_PARENT(rti, cLOMAutoNavInterfaceBase);
}

RTI_DEFINE_CLASS(cLOMArtificalAutoNavGroupNode)
void cLOMArtificalAutoNavGroupNode::InitClass(cClassRTIBase* rti, cLOMArtificalAutoNavGroupNode*) {
  RTI_ADD_PARENT(rti, cLOMAutoNavInterfaceGroupBase);
}

namespace {

const cLOMAutoNavScreenExtent* gScreenExtent = nullptr;

struct sBox {
  float x, y, hx, hy;
};

// Only the diagonal scale terms m[0] and m[5] are read, so rotation does not change the half
// sizes.
sBox BoxOf(cLOMAutoNavInterfaceBase& node) {
  const Jy::Matrix_float m = node.GetWorldMatrix();
  const Jy::Point2_float size = node.GetSize();
  const float divisor = cLOMAutoNavInterfaceBase::kHalfExtentDivisor;
  return sBox{m.m[12], m.m[13], size.x * m.m[0] / divisor, size.y * m.m[5] / divisor};
}

}  // namespace

// The base is a single node with no area or members of its own: a navigable subclass overrides
// each of these, and reaching the base stops with a fatal error.
GUI::cGUINavigationNode* cLOMAutoNavInterfaceBase::GetNavNode() {
  JY_FATAL("the navigation interface has no navigation node of its own");
}

void cLOMAutoNavInterfaceBase::AddTo(tLOMAutoNavList&) {
  JY_FATAL("the navigation interface cannot add itself to a candidate list");
}

void cLOMAutoNavInterfaceBase::SetNavigationLayout(GUI::cGUINavigationLayout*) {
  JY_FATAL("the navigation interface has no navigation layout to set");
}

void cLOMAutoNavInterfaceBase::GetSubNodes(tLOMAutoNavList&, bool) {
  JY_FATAL("a single navigation node has no sub-nodes");
}

void cLOMAutoNavInterfaceBase::SetFocused(GUI::cGUINavigationNode*) {
  JY_FATAL("a single navigation node focuses no sub-node");
}

Jy::Matrix_float cLOMAutoNavInterfaceBase::GetWorldMatrix() {
  JY_FATAL("the navigation interface has no area of its own");
}

Jy::Point2_float cLOMAutoNavInterfaceBase::GetSize() {
  JY_FATAL("the navigation interface has no area of its own");
}

// A diagonal such as (0.7, 0.7) counts as horizontal here, because only |x| > 0.5 is tested.
bool cLOMAutoNavInterfaceBase::IsWrapAllowed(const Jy::Point2_float& direction) const {
  const bool horizontal = std::fabs(direction.x) > 0.5f;
  return horizontal ? !mNoHorizontalWrap : !mNoVerticalWrap;
}

cLOMAutoNavInterfaceBase* cLOMAutoNavInterfaceBase::DoNavigation(const tLOMAutoNavList& candidates,
                                                                 const Jy::Point2_float& direction,
                                                                 bool inLine, bool wrapAllowed) {
  const Jy::Point2_float screen = cLOMAutoNavScreenExtent::Current();
  // Equal components pick Y: the test is strictly greater.
  const bool alongX = std::fabs(direction.x) > std::fabs(direction.y);
  const float extent = alongX ? screen.x : screen.y;
  const float dirMain = alongX ? direction.x : direction.y;
  const sBox own = BoxOf(*this);
  const float ownMainHalf = alongX ? own.hx : own.hy;
  const float ownCrossHalf = alongX ? own.hy : own.hx;

  // Sits below any realistic score, and bestCross starts at the full cross extent, so the first
  // candidate that passes the filters is taken.
  float bestScore = -10.0f * (screen.x + 3.0f * screen.y);
  float bestCross = alongX ? screen.y : screen.x;
  cLOMAutoNavInterfaceBase* best = nullptr;
  for (cLOMAutoNavInterfaceBase* candidate : candidates) {
    if (candidate == nullptr) continue;
    const sBox box = BoxOf(*candidate);
    const float dMain = alongX ? box.x - own.x : box.y - own.y;
    const float dCross = alongX ? box.y - own.y : box.x - own.x;
    const float along = dMain * dirMain;
    // A candidate behind the move stays in only as a wrap.
    if (along < 0.0f && !wrapAllowed) continue;
    // Drops a candidate level with this node along the move (the same column for a horizontal
    // move).
    if (std::fabs(along) < 0.0001f) continue;
    const float main = std::fabs(dMain);
    // Its centre lies inside the own box along the move.
    if (main < ownMainHalf) continue;
    const float cross = std::fabs(dCross);
    // Edge-to-edge distance across the move, zero when the two boxes overlap across it.
    const float gap = std::fmax(0.0f, cross - ownCrossHalf - (alongX ? box.hy : box.hx));
    if (inLine && gap > kInLineGap) continue;
    // Ahead a nearer node scores higher; behind (a wrap) the farthest.
    const float score = (along > 0.0f ? 1.0f : -2.0f) * (extent - main) - 3.5f * gap;
    const bool tie = std::fabs(score - bestScore) < kScoreTie;
    // A tie, or a better score, replaces the best when the candidate is no farther off across the
    // move. A candidate farther across needs a clearly better score.
    const bool replace = cross > bestCross ? (score > bestScore && !tie) : (tie || score > bestScore);
    if (replace) {
      best = candidate;
      bestScore = score;
      bestCross = cross;
    }
  }
  return best;
}

GUI::cGUINavigationNode* cLOMAutoNavInterfaceBase::DoNavigation(const tLOMAutoNavList& candidates,
                                                                const Jy::Point2_float& direction) {
  const bool wrap = IsWrapAllowed(direction);
  // Candidates in line with this node are tried first, and only when none passes are all
  // candidates tried.
  cLOMAutoNavInterfaceBase* target = DoNavigation(candidates, direction, true, wrap);
  if (target == nullptr) target = DoNavigation(candidates, direction, false, wrap);
  if (target == nullptr) return nullptr;
  if (target->IsGroup()) {
    // Entering a group focuses the member this node would move to.
    tLOMAutoNavList members;
    // This node, not the group, chooses among the members, so the member nearest the move's origin
    // gets the inner focus. The screen's focus still goes to the group's own node.
    target->GetSubNodes(members, true);
    if (members.count > 0) {
      if (GUI::cGUINavigationNode* inner = DoNavigation(members, direction)) target->SetFocused(inner);
    }
  }
  return target->GetNavNode();
}

cLOMAutoNavInterfaceBase* cLOMAutoNavInterfaceGroupBase::GetFocused(const Jy::Point2_float&) {
  JY_FATAL("the navigation group has no members of its own");
}

GUI::cGUINavigationNode* cLOMAutoNavInterfaceGroupBase::DoNavigation(const tLOMAutoNavList& candidates,
                                                                     const Jy::Point2_float& direction) {
  const bool wrap = IsWrapAllowed(direction);
  cLOMAutoNavInterfaceBase* focused = GetFocused(direction);
  // With no member focused, the group moves as one box from its own area.
  if (focused == nullptr) return cLOMAutoNavInterfaceBase::DoNavigation(candidates, direction);

  tLOMAutoNavList inner;
  // The focused member is left out of its own candidate list.
  GetSubNodes(inner, false);
  const bool horizontal = std::fabs(direction.x) > 0.5f;
  // Wrapping inside the group needs both the outer wrap permission and the group's own flag for
  // that axis.
  const bool wrapInside = wrap && !(horizontal ? mNoHorizontalWrapInGroup : mNoVerticalWrapInGroup);
  cLOMAutoNavInterfaceBase* winner = focused->DoNavigation(inner, direction, true, wrapInside);

  // The inner winner goes first; outer candidates past the list's room are
  // dropped.
  tLOMAutoNavList combined;
  if (winner != nullptr) combined.add(winner);
  for (cLOMAutoNavInterfaceBase* candidate : candidates) {
    if (combined.count >= kMaxNavCandidates) break;
    combined.add(candidate);
  }
  cLOMAutoNavInterfaceBase* chosen = focused->DoNavigation(combined, direction, true, wrap);
  if (chosen == nullptr) chosen = focused->DoNavigation(combined, direction, false, wrap);
  // With nothing inside or outside, the group's own box gets a last try.
  if (chosen == nullptr) return cLOMAutoNavInterfaceBase::DoNavigation(candidates, direction);
  if (chosen == winner) {
    // The screen's focus stays on the group; only the inner focus moves.
    SetFocused(winner->GetNavNode());
    return GetNavNode();
  }
  return chosen->GetNavNode();
}

void cLOMArtificalAutoNavGroupNode::Setup(GUI::cGUINavigationLayout* innerLayout,
                                          GUI::cGUINavigationNode* node,
                                          Jy::Fp::Transformable_MaxRectangle* rectangle,
                                          const Jy::DynamicArray<cLOMAutoNavInterfaceBase*>& members) {
  // The old node leaves its layout before it is replaced, so no layout keeps a node that this
  // group no longer holds.
  if (mNode != nullptr && mNode->GetLayout() != nullptr) mNode->GetLayout()->Leave(mNode);
  mInnerLayout = innerLayout;
  mNode = node;
  mRectangle = rectangle;
  // The members are copied, not shared with the caller's array.
  mMembers.removeAll();
  for (cLOMAutoNavInterfaceBase* member : members) mMembers.add(member);
}

void cLOMArtificalAutoNavGroupNode::SetNavigationLayout(GUI::cGUINavigationLayout* layout) {
  // The group's node joins the outer layout, while the members join the group's inner layout.
  if (layout != nullptr && mNode != nullptr) layout->Join(mNode);
  for (cLOMAutoNavInterfaceBase* member : mMembers) {
    if (member != nullptr) member->SetNavigationLayout(mInnerLayout);
  }
}

void cLOMArtificalAutoNavGroupNode::GetSubNodes(tLOMAutoNavList& list, bool all) {
  const GUI::cGUINavigationNode* innerFocus = mInnerLayout != nullptr ? mInnerLayout->GetFocused() : nullptr;
  for (cLOMAutoNavInterfaceBase* member : mMembers) {
    if (list.count >= kMaxNavCandidates) return;
    if (member == nullptr) continue;
    // With all false, the member that holds the inner focus is skipped, which is the list the
    // group's DoNavigation moves within.
    if (!all && innerFocus != nullptr && member->GetNavNode() == innerFocus) continue;
    list.add(member);
  }
}

void cLOMArtificalAutoNavGroupNode::SetFocused(GUI::cGUINavigationNode* node) {
  // The layout is called only on a change, so focusing the already focused node does nothing.
  if (mInnerLayout != nullptr && mInnerLayout->GetFocused() != node) mInnerLayout->SetFocused(node);
}

cLOMAutoNavInterfaceBase* cLOMArtificalAutoNavGroupNode::GetFocused(const Jy::Point2_float&) {
  const GUI::cGUINavigationNode* innerFocus = mInnerLayout != nullptr ? mInnerLayout->GetFocused() : nullptr;
  if (innerFocus == nullptr) return nullptr;
  for (cLOMAutoNavInterfaceBase* member : mMembers) {
    // An inner focus that is no member of this group gives null, as no focus does.
    if (member != nullptr && member->GetNavNode() == innerFocus) return member;
  }
  return nullptr;
}

Jy::Matrix_float cLOMArtificalAutoNavGroupNode::GetWorldMatrix() {
  // Without a rectangle the group sits at the origin with zero size, so its box has no half sizes.
  return mRectangle != nullptr ? mRectangle->worldMatrix() : Jy::Matrix_float::identity;
}

Jy::Point2_float cLOMArtificalAutoNavGroupNode::GetSize() {
  // The rectangle's width lies along X, its length along Y.
  return mRectangle != nullptr ? Jy::Point2_float(mRectangle->width, mRectangle->length)
                               : Jy::Point2_float(0, 0);
}

void cLOMAutoNavMove::Add(cLOMAutoNavInterfaceBase* nav, bool candidates) {
  if (nav == nullptr) return;
  tLOMAutoNavList scratch;
  // Each node reports itself, or its parts, into the scratch list. The entry on the focused node
  // becomes the current one and is never added as a candidate.
  nav->AddTo(scratch);
  for (cLOMAutoNavInterfaceBase* entry : scratch) {
    GUI::cGUINavigationNode* node = entry->GetNavNode();
    if (node != nullptr && node == mFocused) {
      mCurrent = entry;
    } else if (candidates && node != nullptr && node->IsNavigationActive()) {
      AddCandidate(entry);
    }
  }
}

GUI::cGUINavigationNode* cLOMAutoNavMove::Navigate(const Jy::Point2_float& direction) {
  // Gives null until Add has found an entry on the focused node.
  return mCurrent != nullptr ? mCurrent->DoNavigation(mCandidates, direction) : nullptr;
}

cLOMAutoNavInterfaceBase* cLOMAutoNavMove::Of(GUI::cGUIComponent* component) {
  if (component == nullptr) return nullptr;
  // The navigation interface is looked up through the component's class information. A component
  // without it gives a null pointer.
  const cObjectPtr nav =
      cObjectPtr(component, component->GetClass()).GetInterface(&cLOMAutoNavInterfaceBase::s_ClassRTI);
  return static_cast<cLOMAutoNavInterfaceBase*>(nav.mObject);
}

cLOMAutoNavScreenExtent::cLOMAutoNavScreenExtent(const Jy::Fp::Camera* camera) {
  // A perspective view has no one extent in the GUI's plane.
  if (dynamic_cast<const Jy::Fp::OrthoCamera*>(camera) == nullptr) return;
  // The view's corners in the GUI's units.
  const Jy::Point3_float low = camera->unproject(Jy::Point3_float(-1.0f, -1.0f, -1.0f));
  const Jy::Point3_float high = camera->unproject(Jy::Point3_float(1.0f, 1.0f, -1.0f));
  const float width = std::fabs(high.x - low.x), height = std::fabs(high.y - low.y);
  // A zero, infinite or NaN size leaves the extent unset, so the destructor restores nothing and
  // Current keeps the outer value.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0f || height <= 0.0f) return;
  mExtent = Jy::Point2_float(width, height);
  mSet = true;
  // Extents nest like a stack. They must be destroyed in reverse order of creation, or the global
  // points at a destroyed object.
  mOuter = gScreenExtent;
  gScreenExtent = this;
}

cLOMAutoNavScreenExtent::cLOMAutoNavScreenExtent(const GUI::cGUIScreenCollection* screens)
    : cLOMAutoNavScreenExtent(screens != nullptr && screens->GetScene() != nullptr
                                  ? screens->GetScene()->currentCamera()
                                  : nullptr) {}

cLOMAutoNavScreenExtent::~cLOMAutoNavScreenExtent() {
  if (mSet) gScreenExtent = mOuter;
}

Jy::Point2_float cLOMAutoNavScreenExtent::Current() {
  if (gScreenExtent != nullptr) return gScreenExtent->mExtent;
  // One unit is 100 display pixels.
  std::int32_t width = displayManager.mWidth, height = displayManager.mHeight;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    width = holder->GetDisplayWidth();
    height = holder->GetDisplayHeight();
  }
  return Jy::Point2_float(static_cast<float>(width) * 0.01f, static_cast<float>(height) * 0.01f);
}

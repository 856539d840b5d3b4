/*
 * A layout component that holds an entry per button and drives a phase machine from Update: idle,
 * hiding (waiting on buttons' own deactivation), and moving or moving-after-hide (interpolating
 * offset matrices). ActivateComponent and DeactivateComponent mark entries pending and start a
 * phase only when idle. At the end of each phase, Update starts the pending hides first and the
 * pending shows only when there are none. Target places come from the base class's layout pass.
 * UpdateLayoutAnimated records each moving button's offset, re-lays out the active buttons, reads
 * their new offsets and puts them back, and every frame then blends between the two.
 */
#include "menu/screens/AnimatedButtonLayout.h"

#include <algorithm>

#include "gui/ClassRTIObjectPtr.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYModelNode.h"

RTI_DEFINE_CLASS(cAnimatedButtonLayout)

void cAnimatedButtonLayout::InitClass(cClassRTIBase* rti, cAnimatedButtonLayout*) {
  RTI_ADD_PARENT(rti, cGUIAreaLayoutComponent);
}

namespace {

// Null for a null component or for an owner node that is not a model node.
cGUIJYModelNode* ModelOf(cBasicGUIComponent* component) {
  return component != nullptr ? cGUIJYModelNode::AsModelNode(component->GetOwner().GetNode()) : nullptr;
}

void PlaceAt(cBasicGUIComponent* component, const Jy::Matrix_float& offset) {
  cGUIJYModelNode* node = ModelOf(component);
  if (node == nullptr) return;
  // Invalidating before the new offset and validating after makes the world matrix follow the
  // offset at once.
  node->InvalidateWorldMatrix();
  node->SetOffsetMatrix(offset);
  node->ValidateWorldMatrix();
}

}  // namespace

cAnimatedButtonLayout::cAnimatedButtonLayout(GUI::cGUIComponentGroup* group,
                                             const Jy::SharedPointer<cGUIJYMovie>& movie,
                                             const Jy::PureString& area, std::int32_t id,
                                             GUI::cGUILayoutContainer* container)
    : cGUIAreaLayoutComponent(group, movie, area, id, container) {}

void cAnimatedButtonLayout::AddComponent(cBasicGUIComponent* component) {
  // A new entry starts hidden, with nothing pending and identity matrices; Find answers the first
  // entry with a given id.
  sComponentEntry& entry = mEntries.add(sComponentEntry{});
  entry.component = component;
}

// Linear search; entries without a component never match.
cAnimatedButtonLayout::sComponentEntry* cAnimatedButtonLayout::Find(std::int32_t id) {
  for (sComponentEntry& entry : mEntries)
    if (entry.component != nullptr && entry.component->GetId() == id) return &entry;
  return nullptr;
}

const cAnimatedButtonLayout::sComponentEntry* cAnimatedButtonLayout::FindEntry(std::int32_t id) const {
  return const_cast<cAnimatedButtonLayout*>(this)->Find(id);
}

void cAnimatedButtonLayout::UpdateLayoutObjectList() {
  GUI::cGUILayoutContainer* container = GetLayout();
  if (container == nullptr) return;
  // The container is rebuilt from scratch: only active components that offer the layout object
  // interface get a place, so hidden buttons leave no gap.
  container->RemoveAllChildren();
  for (const sComponentEntry& entry : mEntries) {
    if (entry.component == nullptr || !entry.component->HasFlags(kFlagActive)) continue;
    const cObjectPtr object = cObjectPtr(entry.component, entry.component->GetClass())
                                  .GetInterface(&GUI::cGUILayoutObjectInterface::s_ClassRTI);
    if (object.mObject != nullptr)
      container->AddChild(static_cast<GUI::cGUILayoutObjectInterface*>(object.mObject));
  }
}

void cAnimatedButtonLayout::Activate() {
  // A second Activate does nothing, so it cannot reset states in the middle of a move.
  if (HasFlags(kFlagActive)) return;
  SetFlags(kFlagActive);
  mProgress = 0.0f;
  UpdateLayoutObjectList();
  UpdateLayout();
  for (sComponentEntry& entry : mEntries) {
    // Each entry takes its state from its component's own active flag with nothing pending, and
    // the phase is idle: nothing slides when the layout first appears.
    entry.state = entry.component != nullptr && entry.component->HasFlags(kFlagActive) ? kShown : kHidden;
    entry.showPending = entry.hidePending = 0;
  }
  mPhase = kIdle;
}

void cAnimatedButtonLayout::ActivateComponent(std::int32_t id) {
  sComponentEntry* entry = Find(id);
  if (entry == nullptr) return;
  // Activating cancels a pending hide; a button already shown or moving needs nothing more.
  entry->hidePending = 0;
  if (entry->state == kShown || entry->state == kEntryMoving) return;
  entry->showPending = 1;
  // While another phase runs, the pending flag waits until Update starts the next phase.
  if (mPhase == kIdle) StartActivationPhase();
}

void cAnimatedButtonLayout::DeactivateComponent(std::int32_t id) {
  sComponentEntry* entry = Find(id);
  if (entry == nullptr) return;
  entry->showPending = 0;
  if (entry->state == kHidden) return;
  // During a hide phase the button starts hiding at once, and IsDeactivationFinished then waits
  // for it too.
  if (mPhase == kHiding) {
    // Joins the hide under way.
    entry->component->Deactivate();
    entry->state = kEntryHiding;
    return;
  }
  entry->hidePending = 1;
  if (mPhase == kIdle) StartDeactivationPhase();
}

bool cAnimatedButtonLayout::StartDeactivationPhase() {
  bool started = false;
  for (sComponentEntry& entry : mEntries) {
    if (entry.hidePending == 0) continue;
    entry.hidePending = 0;
    // Deactivate starts the button's own hide; Deactivated is called only later, when
    // IsDeactivationFinished sees its flags clear.
    entry.component->Deactivate();
    entry.state = kEntryHiding;
    started = true;
  }
  mPhase = started ? kHiding : kIdle;
  return started;
}

bool cAnimatedButtonLayout::IsDeactivationFinished() {
  bool finished = true;
  for (sComponentEntry& entry : mEntries) {
    if (entry.state != kEntryHiding) continue;
    // A button still active or processing holds the phase, but the loop goes on, so each button
    // that has finished gets Deactivated as soon as its flags clear.
    if (entry.component->HasFlags(kFlagActive) || entry.component->HasFlags(kFlagProcessing)) {
      finished = false;
      continue;
    }
    entry.component->Deactivated();
    entry.state = kHidden;
  }
  return finished;
}

bool cAnimatedButtonLayout::StartActivationPhase() {
  std::uint32_t mask = 0;
  bool started = false;
  for (std::int32_t i = 0; i < mEntries.count; ++i) {
    sComponentEntry& entry = mEntries[i];
    if (entry.showPending == 0) continue;
    entry.showPending = 0;
    entry.component->Activate();
    entry.state = kShown;
    // Newly shown buttons are marked so that UpdateLayoutAnimated leaves them at their laid-out
    // place while the others slide. The mask has 32 bits, so indices i and i + 32 share a bit.
    mask |= 1u << (i % 32);
    started = true;
  }
  if (!started) {
    mPhase = kIdle;
    return false;
  }
  UpdateLayoutAnimated(mask);
  mPhase = kMoving;
  return true;
}

void cAnimatedButtonLayout::UpdateLayoutAnimated(std::uint32_t mask) {
  for (std::int32_t i = 0; i < mEntries.count; ++i) {
    sComponentEntry& entry = mEntries[i];
    // Only shown, unmarked entries move; their current offset becomes the start of the slide.
    if ((mask & (1u << (i % 32))) != 0 || entry.state != kShown) continue;
    entry.state = kEntryMoving;
    if (const cGUIJYModelNode* node = ModelOf(entry.component)) entry.from = node->GetOffsetMatrix();
  }
  UpdateLayoutObjectList();
  // The layout pass moves the buttons straight to their new places, so the next loop reads each
  // new offset as the target and puts the button back at its start, with no jump before the first
  // frame.
  UpdateLayout();
  for (sComponentEntry& entry : mEntries) {
    if (entry.state != kEntryMoving) continue;
    if (const cGUIJYModelNode* node = ModelOf(entry.component)) entry.to = node->GetOffsetMatrix();
    PlaceAt(entry.component, entry.from);
  }
  mProgress = 0.0f;
}

bool cAnimatedButtonLayout::UpdateComponentLayoutAnims(float dt) {
  const float progress = mProgress + kMoveRate * dt;
  // Progress is clamped but completion tests the raw sum. For example, 0.9 + 6 × (1/30) = 1.1 ends
  // the move with every moving entry snapped to its target and shown. At 60 frames a second a move
  // takes 10 frames.
  mProgress = std::min(progress, 1.0f);
  for (sComponentEntry& entry : mEntries) {
    if (entry.state != kEntryMoving) continue;
    Jy::Matrix_float m;
    m.loadInterpolated_acute(entry.from, entry.to, mProgress);
    PlaceAt(entry.component, m);
    if (progress >= 1.0f) entry.state = kShown;
  }
  return progress >= 1.0f;
}

void cAnimatedButtonLayout::Update(float dt) {
  switch (mPhase) {
    case kMoving:
    case kMovingAfterHide:
      if (UpdateComponentLayoutAnims(dt)) {
        // After a move, pending hides go first; with none, pending shows start; with neither, both
        // starts leave the phase idle.
        if (!StartDeactivationPhase()) StartActivationPhase();
      }
      break;
    case kHiding:
      // Once every hide has finished and no show is pending, all shown buttons still slide to
      // close the gap. If shows are pending, StartActivationPhase has already started a move that
      // includes them.
      if (IsDeactivationFinished() && !StartActivationPhase()) {
        UpdateLayoutAnimated(0);
        mPhase = kMovingAfterHide;
      }
      break;
    default:
      break;
  }
}

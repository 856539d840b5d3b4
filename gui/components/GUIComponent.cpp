/*
 * Groups own their components and drive them through Initialize, PostInitialize, Activate, Update,
 * Deactivate and Deactivated in the order they were added. Components report events back through
 * their group to a single delegate. A group's state byte holds an active bit and a processing bit.
 * Activate sets active; Deactivate swaps it for processing alone so outgoing components can
 * finish; Update clears processing and sets it again only if a component still holds
 * kFlagProcessing; Deactivated clears both. Lookups by id or index log a warning and return null
 * instead of failing.
 */
#include "gui/components/GUIComponent.h"

#include "gui/GUILog.h"

namespace GUI {

RTI_DEFINE_ABSTRACT_CLASS(cGUIComponent)

void cGUIComponent::InitClass(cClassRTIBase*, cGUIComponent*) {}

cGUIComponent::cGUIComponent(cGUIComponentGroup* group, std::int32_t id) : mId(id) {
  // AddComponent sets mGroup, so a component built with a null group keeps mGroup null, and drops
  // its events, until a group adds it.
  if (group != nullptr) group->AddComponent(this);
}

void cGUIComponent::GenerateEvent(std::int32_t code) const {
  if (mGroup == nullptr) {
    JY_LOG(log_gui, Jy::logError, "component %n raised event %n outside any group: dropped", mId, code);
    return;
  }
  mGroup->OnComponentEvent(code, mId);
}

cGUIComponentGroup::~cGUIComponentGroup() {
  // The group deletes each component it owns, so a component belongs to one group and must not be
  // deleted by anyone else.
  for (cGUIComponent* component : mComponents) delete component;
}

void cGUIComponentGroup::AddComponent(cGUIComponent* component) {
  if (component == nullptr) return;
  component->mGroup = this;
  mComponents.add(component);
}

void cGUIComponentGroup::Initialize() {
  for (cGUIComponent* component : mComponents) component->Initialize();
}

void cGUIComponentGroup::PostInitialize() {
  for (cGUIComponent* component : mComponents) component->PostInitialize();
}

void cGUIComponentGroup::Activate() {
  // A second Activate on an active group returns at once. Only components still carrying
  // kFlagAutoActivate start here; the rest wait for ActivateComponent.
  if ((mState & kStateActive) != 0) return;
  mState |= kStateActive;
  for (cGUIComponent* component : mComponents)
    if ((component->mFlags & cGUIComponent::kFlagAutoActivate) != 0) component->Activate();
}

void cGUIComponentGroup::Update(float dt) {
  if (!IsProcessing()) return;
  // Processing is recomputed on every update and stays on only if an updated component ends its
  // update with kFlagProcessing set. Once none do and active is clear, later calls return at once.
  mState &= static_cast<std::uint8_t>(~kStateProcessing);
  // By index: an update may add a component.
  for (std::int32_t i = 0; i < mComponents.count; ++i) {
    cGUIComponent* component = mComponents[i];
    // Skips components that are neither active nor still finishing an outgoing phase.
    if ((component->mFlags & (cGUIComponent::kFlagActive | cGUIComponent::kFlagProcessing)) == 0) continue;
    component->Update(dt);
    if ((component->mFlags & cGUIComponent::kFlagProcessing) != 0) mState |= kStateProcessing;
  }
}

void cGUIComponentGroup::Deactivate() {
  if ((mState & kStateActive) == 0) return;
  // Replaces the active bit by processing alone, so Update keeps driving components that are still
  // fading out after Deactivate.
  mState = kStateProcessing;
  for (cGUIComponent* component : mComponents)
    if ((component->mFlags & cGUIComponent::kFlagActive) != 0) component->Deactivate();
}

void cGUIComponentGroup::Deactivated() {
  // Every component gets Deactivated here, whether it was active or not.
  mState = 0;
  for (cGUIComponent* component : mComponents) component->Deactivated();
}

void cGUIComponentGroup::OnComponentEvent(std::int32_t code, std::int32_t id) { mEventHandler(code, id); }

std::int32_t cGUIComponentGroup::FindComponent(std::int32_t id) const {
  for (std::int32_t i = 0; i < mComponents.count; ++i)
    if (mComponents[i]->mId == id) return i;
  return -1;
}

cGUIComponent* cGUIComponentGroup::GetComponent(std::int32_t id, const cClassRTIBase*) const {
  const std::int32_t index = FindComponent(id);
  if (index < 0) {
    JY_LOG(log_gui, Jy::logWarning, "no component with id %n in the group", id);
    return nullptr;
  }
  return mComponents[index];
}

cGUIComponent* cGUIComponentGroup::GetComponentByIndex(std::int32_t index, const cClassRTIBase*) const {
  if (index < 0 || index >= mComponents.count) {
    JY_LOG(log_gui, Jy::logWarning, "component index %n outside a group of %n", index, mComponents.count);
    return nullptr;
  }
  return mComponents[index];
}

void cGUIComponentGroup::ActivateOne(cGUIComponent* component) {
  // An already active component is not restarted, and the null from a failed lookup (already
  // logged) is ignored.
  if (component != nullptr && (component->mFlags & cGUIComponent::kFlagActive) == 0) component->Activate();
}

void cGUIComponentGroup::ActivateComponent(std::int32_t id) { ActivateOne(GetComponent(id)); }

void cGUIComponentGroup::ActivateComponentByIndex(std::int32_t index) {
  ActivateOne(GetComponentByIndex(index));
}

void cGUIComponentGroup::DeactivateComponent(std::int32_t id, bool immediate) {
  cGUIComponent* component = GetComponent(id);
  if (component == nullptr || (component->mFlags & cGUIComponent::kFlagActive) == 0) return;
  component->Deactivate();
  // With immediate, the outgoing phase is cut short at once; otherwise the component stays in it
  // until Deactivated is called.
  if (immediate) component->Deactivated();
}

}  // namespace GUI

#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"

namespace GUI {

class cGUIComponentGroup;

// The codes a component reports with GenerateEvent; the screen handler gets
// them with the component's id. Game widgets use codes above kRowChosen.
enum eComponentEvent : std::int32_t {
  kEventActivated = 0,
  kEventFocused = 1,
  kEventFocusLost = 2,
  kEventSelectionChanged = 3,
  kEventValueSet = 4,
  kEventValueChangeFinished = 5,
  kEventRowChosen = 1001,
};

// One element of a screen or layer: a label, a button, a list box. Every
// component lives in one group, which drives its life cycle and owns it.
class cGUIComponent {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUIComponent)

 public:
  // Flag bits of the base and the component templates; higher bits belong
  // to subclasses.
  static constexpr std::uint32_t kFlagActive = 1u << 0;
  static constexpr std::uint32_t kFlagAutoActivate = 1u << 1;
  static constexpr std::uint32_t kFlagProcessing = 1u << 2;
  static constexpr std::uint32_t kFlagRebindByName = 1u << 3;
  static constexpr std::uint32_t kFlagFocused = 1u << 4;
  static constexpr std::uint32_t kFlagNavigable = 1u << 5;
  static constexpr std::uint32_t kFlagTouchForwarding = 1u << 6;

  // Unbound: made by class name, added to a group later.
  cGUIComponent() = default;
  // Appends itself to the group when one is given.
  cGUIComponent(cGUIComponentGroup* group, std::int32_t id);
  virtual ~cGUIComponent() = default;
  cGUIComponent(const cGUIComponent&) = delete;
  cGUIComponent& operator=(const cGUIComponent&) = delete;

  virtual void Initialize() {}
  virtual void PostInitialize() {}
  virtual void Activate() = 0;
  virtual void Update(float dt) { (void)dt; }
  virtual void Deactivate() = 0;
  virtual void Deactivated() = 0;
  virtual void Disable() {}
  virtual void Enable() {}

  // Reports (code, id) to the group's listener at once. A component in no
  // group has nobody to tell: the event is dropped and logged.
  void GenerateEvent(std::int32_t code) const;

  std::int32_t GetId() const { return mId; }
  // For a component made by class name, before it joins its group.
  void SetId(std::int32_t id) { mId = id; }
  std::uint32_t GetFlags() const { return mFlags; }
  bool HasFlags(std::uint32_t bits) const { return (mFlags & bits) == bits; }
  void SetFlags(std::uint32_t bits) { mFlags |= bits; }
  void ClearFlags(std::uint32_t bits) { mFlags &= ~bits; }
  cGUIComponentGroup* GetGroup() const { return mGroup; }

 protected:
  cGUIComponentGroup* mGroup = nullptr;
  std::uint32_t mFlags = kFlagAutoActivate;
  std::int32_t mId = -1;

  friend class cGUIComponentGroup;
};

// The components of one screen or layer, in the order they were added,
// driven through their life cycle together. It owns them.
class cGUIComponentGroup {
 public:
  using EventHandler = Jy::Delegate<void(std::int32_t, std::int32_t)>;

  cGUIComponentGroup() = default;
  virtual ~cGUIComponentGroup();
  cGUIComponentGroup(const cGUIComponentGroup&) = delete;
  cGUIComponentGroup& operator=(const cGUIComponentGroup&) = delete;

  virtual void Initialize();
  virtual void PostInitialize();
  // Once: components of an active group are not activated again.
  virtual void Activate();
  // Only while processing; keeps processing while a component holds its
  // processing bit.
  virtual void Update(float dt);
  virtual void Deactivate();
  virtual void Deactivated();
  virtual bool IsActive() const { return (mState & kStateActive) != 0; }
  virtual bool IsProcessing() const { return (mState & (kStateActive | kStateProcessing)) != 0; }
  virtual void OnComponentEvent(std::int32_t code, std::int32_t id);

  // Takes the component over.
  void AddComponent(cGUIComponent* component);
  // Lookups scan in order: the first of repeated ids wins. The class filter
  // is accepted for callers that name one and not applied.
  std::int32_t FindComponent(std::int32_t id) const;
  // Null (logged) for an absent id or an index outside the group.
  cGUIComponent* GetComponent(std::int32_t id, const cClassRTIBase* filter = nullptr) const;
  cGUIComponent* GetComponentByIndex(std::int32_t index, const cClassRTIBase* filter = nullptr) const;
  // Nothing (logged) for an absent id or index.
  void ActivateComponent(std::int32_t id);
  void ActivateComponentByIndex(std::int32_t index);
  void DeactivateComponent(std::int32_t id, bool immediate);
  std::int32_t GetCount() const { return mComponents.count; }

  void SetEventHandler(const EventHandler& handler) { mEventHandler = handler; }

 private:
  static constexpr std::uint8_t kStateActive = 1;
  static constexpr std::uint8_t kStateProcessing = 2;

  static void ActivateOne(cGUIComponent* component);

  EventHandler mEventHandler;
  Jy::DynamicArray<cGUIComponent*> mComponents;
  std::uint8_t mState = 0;
};

}  // namespace GUI

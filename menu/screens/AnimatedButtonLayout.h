#pragma once

#include <cstdint>

#include "gui/layout/GUIAreaLayoutComponent.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Matrix.h"

// Lays a row of buttons out in a rectangle area with a layout container and,
// when buttons are shown or hidden while it runs, slides the others to their
// new places over 1/6 s instead of letting them jump. Hiding comes first:
// the buttons being hidden play their own deactivation, and only when all
// have finished are new buttons shown and the rest moved. Only active
// buttons take room in the row. The buttons belong to the screen's group.
//
//   layout->AddComponent(button);            // before the screen activates
//   layout->DeactivateComponent(button->GetId());
class cAnimatedButtonLayout : public cGUIAreaLayoutComponent {
  RTI_DECLARE_CLASS(cAnimatedButtonLayout)

 public:
  enum : std::int32_t { kIdle = 0, kMoving = 1, kHiding = 2, kMovingAfterHide = 3 };
  enum : std::uint8_t { kHidden = 0, kShown = 1, kEntryHiding = 2, kEntryMoving = 3 };
  // A move lasts 1 / kMoveRate seconds.
  static constexpr float kMoveRate = 6.0f;

  struct sComponentEntry {
    cBasicGUIComponent* component = nullptr;
    Jy::Matrix_float from = Jy::Matrix_float::identity;
    Jy::Matrix_float to = Jy::Matrix_float::identity;
    std::uint8_t state = kHidden;
    std::uint8_t showPending = 0;
    std::uint8_t hidePending = 0;
  };

  cAnimatedButtonLayout() = default;
  // Takes the container over.
  cAnimatedButtonLayout(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                        const Jy::PureString& area, std::int32_t id, GUI::cGUILayoutContainer* container);

  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }

  void AddComponent(cBasicGUIComponent* component);
  // Shows or hides the button with that component id; an id without an
  // entry does nothing.
  void ActivateComponent(std::int32_t id);
  void DeactivateComponent(std::int32_t id);

  std::int32_t GetPhase() const { return mPhase; }
  float GetProgress() const { return mProgress; }
  const Jy::DynamicArray<sComponentEntry>& GetEntries() const { return mEntries; }
  // The entry of the component id, or null.
  const sComponentEntry* FindEntry(std::int32_t id) const;

 private:
  sComponentEntry* Find(std::int32_t id);
  void UpdateLayoutObjectList();
  bool StartDeactivationPhase();
  bool IsDeactivationFinished();
  bool StartActivationPhase();
  void UpdateLayoutAnimated(std::uint32_t mask);
  bool UpdateComponentLayoutAnims(float dt);

  Jy::DynamicArray<sComponentEntry> mEntries;
  std::int32_t mPhase = kIdle;
  float mProgress = 0.0f;
};

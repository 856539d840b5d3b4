#pragma once

#include <cstdint>

#include "gui/components/OnScreenStick.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

// The HUD's on-screen stick: a finger in its "Area" deflects the knob
// ("Stick", travelling within "Size" inside the area) and nudges the table
// through the first player's nudge axes: sideways as the stick goes,
// forwards only while it is pushed up. Its rectangle is blank to the
// game's own touch mapping, and the finger on it is locked out of it.
class cInGameStickComponent : public cOnScreenStickBaseComponent {
  RTI_DECLARE_CLASS(cInGameStickComponent)

 public:
  cInGameStickComponent() = default;
  ~cInGameStickComponent() override;

  void Activate() override;
  void Update(float dt) override;
  void Deactivated() override;
  void SetupNodes() override;
  void StartEmulation() override;
  void FinishEmulation() override;
  void OnStickPositionChanged() override;
  void MoveStickToPosition() override;

  std::int32_t GetTouchId() const { return mTouchId; }
  float GetOuterRadius() const { return mOuterRadius; }
  float GetKnobRadius() const { return mKnobRadius; }

 private:
  void SetupBlankArea();
  void ReleaseTouch();

  cGUIJYMovieNodeOwner mSize;
  cGUIJYMovieNodeOwner mStickNode;
  std::int32_t mTouchId = -1;
};

// Links the HUD's component classes into a program that builds them by
// class name.
void EnsureHudComponentsLinked();

#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchArea.h"
#include "jy/core/Tuple.h"

// The stick's touch member: its "Area", following its own finger while
// other fingers use other components.
class OnScreenStickTouchArea : public cGUITouchArea {
 public:
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool HandleMultiTouch() const override { return true; }
};

// The base of an on-screen analogue stick: a finger's place in the touch
// area becomes a stick deflection (each axis in -1..1, length at most 1),
// or game code drives the stick itself. Subclasses react to new positions
// and move the knob.
class cOnScreenStickBaseComponent : public tBasicTouchComponent<OnScreenStickTouchArea> {
  RTI_DECLARE_ABSTRACT_CLASS(cOnScreenStickBaseComponent)

 public:
  enum eMode : std::int32_t { kIdle = 0, kTouchDriven = 1, kDriven = 2 };

  cOnScreenStickBaseComponent() = default;

  void Initialize() override {}
  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnTouchEnter(std::int32_t) override {}
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData& event) const override { return mTouchArea.CheckTouch(event); }
  void AddTo(GUI::cGUITouchHandler* handler) override;

  // Game code takes the stick over; touches are ignored meanwhile.
  virtual void StartDrivenMode();
  virtual void SetDrivenStickPos(const Jy::Point2_float& stick, const Jy::Point2_float& driven);
  virtual void FinishDrivenMode();
  virtual void StartEmulation();
  // The stick from a point relative to the area's centre.
  virtual void Emulate(const Jy::Point2_float& point);
  virtual void FinishEmulation();
  virtual void OnStickPositionChanged() = 0;
  virtual void MoveStickToPosition() = 0;

  GUI::cGUITouchInputHandler& GetTouchMember() { return mTouchArea; }
  eMode GetMode() const { return mMode; }
  const Jy::Point2_float& GetStickPosition() const { return mStick; }
  const Jy::Point2_float& GetDrivenPosition() const { return mDriven; }

 protected:
  cGUIJYMovieNodeOwner mArea;
  // Set by the subclass; the knob travels outer - knob from the centre.
  float mOuterRadius = 0.0f;
  float mKnobRadius = 0.0f;
  Jy::Point2_float mStick{0.0f, 0.0f};
  Jy::Point2_float mDriven{0.0f, 0.0f};
  eMode mMode = kIdle;
};

#pragma once

// A table mode's hands-on control of an animated toy, outside its state
// logic: let the animation run freely or stop it, jump to a fraction of the
// current state's clip, play or replay a state's clip, jump to a clip's
// start or end. It acts only while its mode runs; when the mode continues
// after a pause it puts the toy back where its last jump left it.
//
// "Animation" only owns an animation player for another object to drive.

#include <cstdint>
#include <limits>

#include "rvn/mechanics/Mechanics.h"
#include "vornix/VXResource.h"

class AnimationPlayer;

// "ManualAnimationController".
class ManualAnimationController : public VXTargetClass<ManualAnimationController, VXResourceInterface> {
 public:
  // `Pos` of no seek.
  static constexpr float kNoPos = -1.0f;

  MechanicsBaseBase* Resource = nullptr;
  std::int64_t SavedState = 0;
  float Pos = std::numeric_limits<float>::lowest();
  float speed = 1.0f;
  // Kept and saved; nothing reads it.
  float blendTime = 0.0f;

  static void DescribeType(VXTypeBuilder<ManualAnimationController>& type);

  // ---- commands (dropped while the owner does not run)
  void Onplay();
  void Onstop();
  void OnplayClip(const std::int64_t& k);
  void Onseek(const float& x);
  // Always stores the speed; gives it to the toy only while the owner runs.
  void OnsetSpeed(const float& value);
  void OngotoState(const std::int64_t& k);
  void OngotoBegin(const std::int64_t& k);
  void Onrewind(const std::int64_t& k) { Rewind(k, 0.0f); }
  void Onrewind_withBlend(const std::int64_t& k) { Rewind(k, MechanicsBase::kDefaultBlend); }

  // ---- owner hooks
  void Pause(bool) override;
  void Continue() override;

  // ---- life cycle
  // `Resource` must name a moving toy, else the table is refused.
  void PreInitialize() override;
  void Initialize() override;
  void Reset() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

 private:
  bool OwnerRuns();
  void Rewind(std::int64_t k, float blend);

  MechanicsBase* mToy = nullptr;
  float mInitialSpeed = 1.0f;
};

// "Animation".
class VXAnimation : public VXTargetClass<VXAnimation, VXTarget> {
 public:
  std::int64_t ball_idx = std::numeric_limits<std::int64_t>::min();
  VXStr Animation;

  static void DescribeType(VXTypeBuilder<VXAnimation>& type);
  // Asks the running table for the player (bound to the ball `ball_idx`
  // when that is 0 or more); a ball past the last, or no animation, refuses
  // the table.
  void AddToLoadRepository() override;
  AnimationPlayer* GetPlayer() const { return mPlayer; }

 private:
  AnimationPlayer* mPlayer = nullptr;
};

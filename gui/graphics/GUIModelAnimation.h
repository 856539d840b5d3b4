#pragma once

#include "jy/core/Matrix.h"

// What a model animation moves: the offset transform of one model node of a
// movie (the node that shows a pooled model), which then brings its world
// matrix up to date.
class cGUIModelAnimationTarget {
 public:
  virtual void SetOffsetMatrix(const Jy::Matrix_float& offset) = 0;
  virtual void ValidateWorldMatrix() = 0;

 protected:
  cGUIModelAnimationTarget() = default;
  cGUIModelAnimationTarget(const cGUIModelAnimationTarget&) = default;
  cGUIModelAnimationTarget& operator=(const cGUIModelAnimationTarget&) = default;
  ~cGUIModelAnimationTarget() = default;
};

// Moves one model node between two transforms: a position from 0 to 1
// advanced by a speed (negative plays backwards) between a lower and an
// upper bound, where playing stops.
//
//     cGUIBasicModelAnimation slide;
//     slide.SetTarget(&node);
//     slide.Init(offscreen, onscreen);
//     slide.Play(2.0f);            // half a second to the upper bound
//     slide.Update(dt);            // every frame
class cGUIModelAnimation {
 public:
  cGUIModelAnimation() = default;
  cGUIModelAnimation(const cGUIModelAnimation&) = delete;
  cGUIModelAnimation& operator=(const cGUIModelAnimation&) = delete;
  virtual ~cGUIModelAnimation() = default;

  // The node it moves; null for none (it then only keeps its position).
  virtual void SetTarget(cGUIModelAnimationTarget* target) { mTarget = target; }
  virtual void Play(float speed);
  // Between a and b (b and a when playing backwards), from a when seeking.
  virtual void Play(float speed, float a, float b, bool seek);
  // Towards the target position from wherever it is, at the speed.
  virtual void PlayTo(float target, float speed);
  virtual void Seek(float t);
  virtual void Update(float dt);
  virtual void Stop() { mPlaying = false; }
  // Unbound, stopped at position 0 with speed 0.
  virtual void Reset();
  // The node's transform at a position.
  virtual void Seek_(float t, Jy::Matrix_float& transform) = 0;

  bool IsPlaying() const { return mPlaying; }
  float GetPosition() const { return mPosition; }
  float GetSpeed() const { return mSpeed; }
  float GetLowerBound() const { return mLower; }
  float GetUpperBound() const { return mUpper; }
  cGUIModelAnimationTarget* GetTarget() const { return mTarget; }

 protected:
  cGUIModelAnimationTarget* mTarget = nullptr;
  bool mPlaying = false;
  float mPosition = 0.0f;
  float mSpeed = 0.0f;
  float mLower = 0.0f;
  float mUpper = 1.0f;
};

// Between a from-transform and a to-transform, rotating along the shorter
// arc without scale; the X and Y of the translation are cut to whole
// hundredths so the node lands on the pixel grid.
class cGUIBasicModelAnimation : public cGUIModelAnimation {
 public:
  void Init(const Jy::Matrix_float& from, const Jy::Matrix_float& to) {
    mFrom = from;
    mTo = to;
  }
  void Seek_(float t, Jy::Matrix_float& transform) override;
  // The other's target, transforms and playing state (records that hold an
  // animation copy it through this).
  void CopyFrom(const cGUIBasicModelAnimation& other) {
    mTarget = other.mTarget;
    mPlaying = other.mPlaying;
    mPosition = other.mPosition;
    mSpeed = other.mSpeed;
    mLower = other.mLower;
    mUpper = other.mUpper;
    mFrom = other.mFrom;
    mTo = other.mTo;
  }

 private:
  Jy::Matrix_float mFrom = Jy::Matrix_float::identity;
  Jy::Matrix_float mTo = Jy::Matrix_float::identity;
};

/*
 * Moves a position along a range at a signed speed and turns it into a transform through Seek_,
 * which becomes the target's offset matrix. Play and PlayTo set the speed and the bounds, and
 * Update advances the position, clamps it and stops at either bound.
 */
#include "gui/graphics/GUIModelAnimation.h"

#include <cmath>

void cGUIModelAnimation::Play(float speed) {
  mSpeed = speed;
  mPlaying = true;
}

void cGUIModelAnimation::Play(float speed, float a, float b, bool seek) {
  mSpeed = speed;
  mPlaying = true;
  // `a` is the start and `b` the end. Play(-1, 0.8, 0.2, true) gives lower 0.2 and upper 0.8,
  // seeks to 0.8 and runs down.
  mLower = speed > 0.0f ? a : b;
  mUpper = speed > 0.0f ? b : a;
  if (seek) Seek(a);
}

void cGUIModelAnimation::PlayTo(float target, float speed) {
  // From position 0.7 with target 0.3, the bounds become 0.3..1 and the speed is negated, so the
  // animation stops at 0.3.
  if (mPosition > target) {
    mLower = target;
    mUpper = 1.0f;
    mSpeed = -speed;
  } else {
    mLower = 0.0f;
    mUpper = target;
    mSpeed = speed;
  }
  mPlaying = true;
}

void cGUIModelAnimation::Seek(float t) {
  mPosition = t;
  Jy::Matrix_float transform;
  Seek_(t, transform);
  if (mTarget != nullptr) mTarget->SetOffsetMatrix(transform);
}

void cGUIModelAnimation::Update(float dt) {
  // A stopped animation, or a step shorter than 1e-6, changes nothing.
  if (std::fabs(dt) < 1e-6f || !mPlaying) return;
  mPosition += mSpeed * dt;
  if (mPosition >= mUpper) {
    mPosition = mUpper;
    mPlaying = false;
  } else if (mPosition <= mLower) {
    mPosition = mLower;
    mPlaying = false;
  }
  Jy::Matrix_float transform;
  Seek_(mPosition, transform);
  if (mTarget == nullptr) return;
  mTarget->SetOffsetMatrix(transform);
  // Only Update revalidates the world matrix; Seek leaves that to the caller.
  mTarget->ValidateWorldMatrix();
}

void cGUIModelAnimation::Reset() {
  mTarget = nullptr;
  mPlaying = false;
  mPosition = 0.0f;
  mSpeed = 0.0f;
}

void cGUIBasicModelAnimation::Seek_(float t, Jy::Matrix_float& transform) {
  transform.loadInterpolated_acute_noscale(mFrom, mTo, t);
  // Elements 12 and 13 are truncated toward zero to hundredths, so 12.347 becomes 12.34.
  transform.m[12] = std::trunc(transform.m[12] * 100.0f) / 100.0f;
  transform.m[13] = std::trunc(transform.m[13] * 100.0f) / 100.0f;
}

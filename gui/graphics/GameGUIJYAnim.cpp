/*
 * Drives an engine animation iterator over a time window from mFrom to mTo. The activation methods
 * choose the window and the direction from a clip's frame range, and Update moves the time by dt
 * inside it, looping or stopping at mTo. Every time change goes through JumpTo or an applied
 * forward step, and both of these run the applied hook afterwards.
 */
#include "gui/graphics/GameGUIJYAnim.h"

#include "gui/GUILog.h"
#include "jy/scene/Model.h"

void cGameGUIJYAnim::Init(Jy::Fp::Model& model, Jy::Fp::Animation* animation) {
  mAnimation = animation;
  mInstance.releaseBindings();
  // Bindings left by an earlier Init are released before new ones are made for this model.
  if (animation != nullptr && !model.createAnimationInstance(*animation, mInstance))
    JY_LOG(log_gui, Jy::logError, "a GUI animation does not fit its model: it moves nothing");
  // The clips loop as the owner says, never by the file's own flag.
  mInstance.loop = 0;
  mIterator.initialize(mInstance);
  JumpTo(0.0f);
  mFrom = 0.0f;
  mTo = 0.0f;
  mCurrentClip = -1;
  mPlaying = false;
  mReverse = false;
  mFinished = false;
  mLoop = false;
}

std::int32_t cGameGUIJYAnim::FindClip(const Jy::PureString& name) const {
  if (mAnimation == nullptr) return -1;
  // The bound at INT8_MAX keeps every index found here storable in the int8 current clip.
  for (std::int32_t i = 0; i < mAnimation->clips.count && i <= INT8_MAX; ++i) {
    const char* clipName = mAnimation->clips[i].name;
    std::int32_t n = 0;
    while (n < Jy::Fp::Animation::maxClipName && clipName[n] != 0) ++n;
    if (Jy::PureString(clipName, n) == name) return i;
  }
  return -1;
}

bool cGameGUIJYAnim::HasClip(std::int32_t clip) {
  if (mAnimation != nullptr && clip >= 0 && clip < mAnimation->clips.count && clip <= INT8_MAX) return true;
  // Only the first bad clip of this object is logged; later ones fail without a message.
  if (!mLoggedBadClip) JY_LOG(log_gui, Jy::logError, "a GUI animation has no clip %n", clip);
  mLoggedBadClip = true;
  return false;
}

float cGameGUIJYAnim::ClipStart(std::int32_t clip) const {
  // Reads the clip unchecked: each caller passes a clip that HasClip has accepted.
  return mAnimation->clips[clip].start / mAnimation->rate;
}

float cGameGUIJYAnim::ClipEnd(std::int32_t clip) const {
  return mAnimation->clips[clip].end / mAnimation->rate;
}

void cGameGUIJYAnim::Activate(std::int32_t clip, bool reverse) {
  if (!HasClip(clip)) return;
  mFrom = reverse ? ClipEnd(clip) : ClipStart(clip);
  mTo = reverse ? ClipStart(clip) : ClipEnd(clip);
  JumpTo(mFrom);
  mReverse = reverse;
  mFinished = false;
  mCurrentClip = static_cast<std::int8_t>(clip);
}

void cGameGUIJYAnim::ActivateWhole() {
  mFrom = 0.0f;
  // Without an animation, or with a rate of 0, the window is empty, so the next Update of a play
  // that does not loop finishes at once.
  mTo = mAnimation != nullptr && mAnimation->rate > 0.0f ? mAnimation->length / mAnimation->rate : 0.0f;
  JumpTo(0.0f);
  mReverse = false;
  mFinished = false;
  mCurrentClip = -1;
}

void cGameGUIJYAnim::InvertClip(std::int32_t clip) {
  if (!HasClip(clip)) return;
  mFrom = ClipEnd(clip);
  mTo = ClipStart(clip);
  mReverse = true;
  mFinished = false;
  // Playing the clip now: it turns back where it is.
  if (!(mPlaying && mCurrentClip == clip)) {
    // Otherwise the clip starts over from its end and becomes the current clip.
    JumpTo(mFrom);
    mCurrentClip = static_cast<std::int8_t>(clip);
    mPlaying = true;
  }
}

void cGameGUIJYAnim::InvertClip(std::int32_t clip, std::int32_t other) {
  if (!HasClip(other)) return;
  const bool mirrored = mPlaying && mCurrentClip == clip && HasClip(clip);
  float offset = 0.0f;
  if (mirrored) {
    const float length = ClipEnd(clip) - ClipStart(clip);
    const float otherLength = ClipEnd(other) - ClipStart(other);
    // Example: a clip from 1 s to 3 s at time 1.6 s is 30 % in, so another clip 1 s long gets an
    // offset of 0.7 s. A clip shorter than a thousandth of a second puts the other clip at its
    // end.
    offset = length < 0.001f ? otherLength : otherLength * (1.0f - (GetTime() - ClipStart(clip)) / length);
  }
  mFrom = ClipStart(other);
  mTo = ClipEnd(other);
  mReverse = false;
  mFinished = false;
  mCurrentClip = static_cast<std::int8_t>(other);
  JumpTo(mFrom + offset);
  mPlaying = true;
}

void cGameGUIJYAnim::Update(float dt) {
  if (!mPlaying) return;
  if (!mReverse) {
    const float t = GetTime() + dt;
    if (t < mTo) {
      mIterator.forwardToAndApply(t);
      Applied();
    } else if (mLoop) {
      // The overshoot carries into the next round: with a window from 1 to 2 and t at 2.1, the
      // time becomes 1.1.
      JumpTo(t - mTo + mFrom);
    } else {
      mPlaying = false;
      mFinished = true;
      mCurrentClip = -1;
      // Stopping snaps to the exact end, not to the overshoot.
      JumpTo(mTo);
    }
    return;
  }
  const float t = GetTime() - dt;
  if (t > mTo) {
    // Going backwards, the time is set outright rather than stepped forward.
    JumpTo(t);
  } else if (mLoop) {
    // Here mFrom is the clip's end: with a window from 2 to 1 and t at 0.9, the time becomes 1.9.
    JumpTo(t - mTo + mFrom);
  } else {
    mPlaying = false;
    // A finished reverse play also clears the reverse flag.
    mReverse = false;
    mFinished = true;
    mCurrentClip = -1;
    JumpTo(mTo);
  }
}

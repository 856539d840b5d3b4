#pragma once

#include <cstdint>

// The HUD's two-clip animations (a window opening and closing, a button
// coming in and going out, a hint looping): one length for both clips,
// played forward by the frame time. Turning a running clip round goes on
// in the other clip from the mirrored point, so a half-open window closes
// from where it stands.
//
//     clip.Play(0);                 // open
//     clip.Step(dt);                // each frame
//     if (clip.IsFinished()) ...    // fully open
//     clip.Invert(0, 1);            // close from where it is
class cHudClip {
 public:
  static constexpr std::int32_t kNone = -1;

  explicit cHudClip(float length) : mLength(length > 0.0f ? length : 0.0f) {}

  // A new length keeps the clip at the same fraction of its way.
  void SetLength(float length) {
    const float fraction = mLength > 0.0f ? mTime / mLength : 0.0f;
    mLength = length > 0.0f ? length : 0.0f;
    mTime = fraction * mLength;
  }
  void Play(std::int32_t clip, bool loop = false) {
    mClip = clip;
    mTime = 0.0f;
    mPlaying = true;
    mLoop = loop;
    if (mLength <= 0.0f && !loop) mPlaying = false;
  }
  // The clip `from`, at t, becomes `to` at length - t; any other state
  // starts `to` from its beginning.
  void Invert(std::int32_t from, std::int32_t to) {
    mTime = mClip == from ? mLength - mTime : 0.0f;
    mClip = to;
    mLoop = false;
    mPlaying = mTime < mLength;
  }
  void JumpToEnd(std::int32_t clip) {
    mClip = clip;
    mTime = mLength;
    mPlaying = false;
    mLoop = false;
  }
  void Stop() {
    mPlaying = false;
    mLoop = false;
  }
  void Reset() {
    mClip = kNone;
    mTime = 0.0f;
    mPlaying = false;
    mLoop = false;
  }
  void Step(float dt) {
    if (!mPlaying) return;
    mTime += dt;
    if (mTime < mLength) return;
    if (mLoop && mLength > 0.0f) {
      while (mTime >= mLength) mTime -= mLength;
      return;
    }
    mTime = mLength;
    mPlaying = false;
  }

  bool IsFinished() const { return !mPlaying; }
  bool IsLooping() const { return mPlaying && mLoop; }
  std::int32_t Clip() const { return mClip; }
  float Time() const { return mTime; }
  float Length() const { return mLength; }
  // How far clip 0 has brought the piece in (clip 1 takes it out again):
  // 0 gone, 1 fully there.
  float Shown() const {
    if (mClip == kNone || mLength <= 0.0f) return mClip == 1 ? 0.0f : 1.0f;
    const float t = mTime / mLength;
    return mClip == 1 ? 1.0f - t : t;
  }

 private:
  float mLength;
  std::int32_t mClip = kNone;
  float mTime = 0.0f;
  bool mPlaying = false;
  bool mLoop = false;
};

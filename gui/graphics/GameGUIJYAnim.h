#pragma once

#include <cstdint>

#include "jy/scene/Animation.h"

namespace Jy::Fp {
class Model;
}

// Plays the numbered clips of one engine animation on one model, forwards,
// backwards, looped, or mirrored from one clip into another: the in and out
// transitions of GUI elements. A clip's times are its start and end divided
// by the animation's rate. The owner sets the playing and loop flags.
//
//     anim.Init(model, library.GetAnimation(index));
//     anim.ActivateClip(in);
//     anim.SetPlaying(true);
//     anim.Update(dt);               // every frame
//     anim.InvertClip(in, out);      // "out" from where "in" has got to
class cGameGUIJYAnim {
 public:
  cGameGUIJYAnim() = default;
  cGameGUIJYAnim(const cGameGUIJYAnim&) = delete;
  cGameGUIJYAnim& operator=(const cGameGUIJYAnim&) = delete;

  // Binds the animation to the model and applies its time 0; no clip, all
  // flags clear. An animation made for another model is kept for its clips
  // but moves nothing.
  void Init(Jy::Fp::Model& model, Jy::Fp::Animation* animation);
  // From the clip's start towards its end; the playing flag is the caller's.
  // A clip the animation lacks changes nothing.
  void ActivateClip(std::int32_t clip) { Activate(clip, false); }
  // From the clip's end back to its start.
  void ActivateClipReverted(std::int32_t clip) { Activate(clip, true); }
  // The whole animation as one clip (time 0 to its length), no clip
  // current; the playing flag is the caller's.
  void ActivateWhole();
  // Back from where the clip is when it plays now, else from its end; plays.
  void InvertClip(std::int32_t clip);
  // The other clip from the mirrored point of this one when it plays now
  // (30 % into "in" starts "out" at 70 %), else from its start; plays.
  void InvertClip(std::int32_t clip, std::int32_t other);
  // Advances a playing clip; past its end it loops or stops there, finished.
  void Update(float dt);

  void SetPlaying(bool playing) { mPlaying = playing; }
  void SetLoop(bool loop) { mLoop = loop; }
  bool IsPlaying() const { return mPlaying; }
  bool IsReverse() const { return mReverse; }
  bool IsFinished() const { return mFinished; }
  bool IsLooping() const { return mLoop; }
  std::int32_t GetCurrentClip() const { return mCurrentClip; }
  float GetTime() const { return mIterator.time(); }
  float GetFromTime() const { return mFrom; }
  float GetToTime() const { return mTo; }
  Jy::Fp::Animation* GetAnimation() const { return mAnimation; }
  // The index of the clip of that name; -1 without one.
  std::int32_t FindClip(const Jy::PureString& name) const;
  // The animation applied at that time; the clip and flags stay.
  void SetTime(float t) {
    if (mAnimation != nullptr) JumpTo(t);
  }
  // Called with `context` after every time the animation is applied to the
  // model (by playing, and by a clip's activation or a jump while it
  // waits), so that what stands on the model's spaces can follow them; null
  // for none.
  using AppliedHook = void (*)(void* context);
  void SetAppliedHook(AppliedHook hook, void* context) {
    mAppliedHook = hook;
    mAppliedContext = context;
  }

 private:
  void Activate(std::int32_t clip, bool reverse);
  bool HasClip(std::int32_t clip);
  float ClipStart(std::int32_t clip) const;
  float ClipEnd(std::int32_t clip) const;
  void JumpTo(float t) {
    mIterator.setToAndApply(t);
    Applied();
  }
  void Applied() const {
    if (mAppliedHook != nullptr) mAppliedHook(mAppliedContext);
  }

  Jy::Fp::Animation* mAnimation = nullptr;
  Jy::Fp::AnimationInstance mInstance;
  Jy::Fp::AnimationIterator mIterator;
  float mFrom = 0.0f;
  float mTo = 0.0f;
  bool mPlaying = false;
  bool mReverse = false;
  bool mFinished = false;
  bool mLoop = false;
  std::int8_t mCurrentClip = -1;
  bool mLoggedBadClip = false;
  AppliedHook mAppliedHook = nullptr;
  void* mAppliedContext = nullptr;
};

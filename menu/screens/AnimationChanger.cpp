/*
 * A polled state machine that plays the current animation's "out", switches to the target, plays
 * its "in", then starts its "loop" and returns to idle. The target is read only when idle or when
 * an "out" ends, so a change made during an "in" is taken after it.
 */
#include "menu/screens/AnimationChanger.h"

#include "gui/graphics/GameGUIJYAnim.h"
#include "menu/widgets/WidgetAnim.h"

namespace {

void Start(cGameGUIJYAnim* anim, const char* clip, bool loop) {
  WidgetAnim::Start(anim, anim->FindClip(clip), loop);
}

}  // namespace

void cAnimationChanger::Update() {
  switch (mState) {
    case kIdle:
      // Nothing to do while the current animation is already the target.
      if (mCurrent == mTarget) return;
      if (mCurrent != nullptr) {
        Start(mCurrent, "out", false);
        mState = kPlayingOut;
      } else {
        mCurrent = mTarget;
        Start(mCurrent, "in", false);
        mState = kPlayingIn;
      }
      return;
    case kPlayingIn:
      if (!WidgetAnim::Stopped(mCurrent)) return;
      Start(mCurrent, "loop", true);
      mState = kIdle;
      return;
    case kPlayingOut:
      if (!WidgetAnim::Stopped(mCurrent)) return;
      mCurrent = mTarget;
      if (mCurrent != nullptr) {
        Start(mCurrent, "in", false);
        mState = kPlayingIn;
      } else {
        // A null target leaves the changer idle with no animation after the "out".
        mState = kIdle;
      }
      return;
    default:
      return;
  }
}

void cAnimationChanger::Reset() {
  mState = kIdle;
  // Only the pointers and the state are cleared; nothing is stopped here.
  mCurrent = nullptr;
  mTarget = nullptr;
}

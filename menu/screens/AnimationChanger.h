#pragma once

#include <cstdint>

class cGameGUIJYAnim;

// Moves from one looping movie animation to another: the current one plays
// its "out", then the target its "in" and then loops its "loop". A target
// changed on the way is taken at the next change-over.
class cAnimationChanger {
 public:
  enum eState : std::int32_t { kIdle = 0, kPlayingIn = 1, kPlayingOut = 2 };

  cAnimationChanger() = default;
  virtual ~cAnimationChanger() = default;
  cAnimationChanger(const cAnimationChanger&) = delete;
  cAnimationChanger& operator=(const cAnimationChanger&) = delete;

  // The animation to end on (not owned); null: none.
  void SetTarget(cGameGUIJYAnim* target) { mTarget = target; }
  void Update();
  // Idle, with no current and no target animation.
  void Reset();

  std::int32_t GetState() const { return mState; }
  cGameGUIJYAnim* GetCurrent() const { return mCurrent; }
  cGameGUIJYAnim* GetTarget() const { return mTarget; }

 private:
  std::int32_t mState = kIdle;
  cGameGUIJYAnim* mCurrent = nullptr;
  cGameGUIJYAnim* mTarget = nullptr;
};

#pragma once

#include "menu/GUIMsgBoxProcess.h"

// A "please wait" box: it shows while something runs and is ended by its
// owner, not by the player, unless it has a cancel button. Invalidate closes
// it once it has shown for its minimum time (a box that flashes up and away
// at once reads as a glitch), or at once.
class cGUIWaitMsgBoxProcess : public cGUIMsgBoxProcess {
 public:
  cGUIWaitMsgBoxProcess(const Jy::PureString& text, float minimumDisplaySeconds, std::uint32_t flags,
                        std::int8_t priority, std::uint8_t keep, cGUIDefaultMsgBoxInstance* box = nullptr);
  // A text shown as it stands.
  cGUIWaitMsgBoxProcess(const Jy::PureUcs2& text, float minimumDisplaySeconds, std::uint32_t flags,
                        std::int8_t priority, std::uint8_t keep, cGUIDefaultMsgBoxInstance* box = nullptr);

  // Adds the cancel button (replacing one there is); pressing it runs action.
  void SetCancelable(const Jy::PureString& textKey, Callback action);
  // Removes the cancel button.
  void DisableCancel();
  // Forgets the delegates and closes the box: at once, or after it has shown
  // for its minimum time.
  void Invalidate(bool stopAtOnce);

  bool IsInvalidated() const { return mInvalidated; }

 protected:
  ~cGUIWaitMsgBoxProcess() override = default;
  bool OnWork(double dt) override;

 private:
  float mMinimumDisplaySeconds;
  double mShownSeconds = 0.0;
  bool mInvalidated = false;
};

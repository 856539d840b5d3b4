#pragma once

#include "jy/core/FormatParameter.h"
#include "menu/GUIMsgBoxProcess.h"

// A "please wait" box: it shows while something runs and is ended by its
// owner, not by the player, unless it has a cancel button. Invalidate(false)
// closes it once it has shown for its minimum time (a box that flashes up and
// away at once reads as a glitch); the time counts only while the box is not
// pushed aside.
class cGUIWaitMsgBoxProcess : public cGUIMsgBoxProcess {
 public:
  using CancelCallback = Jy::Delegate<void(cGUIWaitMsgBoxProcess*)>;
  static constexpr std::int32_t maxParams = 3;
  // The cancel button's code (the pad's Back button chooses it).
  static constexpr std::int32_t cancelButtonId = 1;

  // A key or a literal text, always a new standard box.
  cGUIWaitMsgBoxProcess(const Jy::PureString& text, float minimumDisplaySeconds, std::uint32_t flags,
                        std::int8_t priority, std::uint8_t keep);
  // A literal text; a new standard box when none is given; no minimum time.
  cGUIWaitMsgBoxProcess(const Jy::PureUcs2& text, std::uint8_t priority, std::uint8_t keep,
                        cGUIDefaultMsgBoxInstance* box);

  // The box gets exactly one button; pressing it runs the delegate and the
  // process cancels itself.
  void SetCancelable(const Jy::PureString& textKey, CancelCallback action);
  void DisableCancel();
  // The text of a value, applied to the box's text ("%n") when it opens; at
  // most 3, more are ignored.
  void AddParam(const Jy::FormatParameter_Ucs2& parameter);
  // True, or no box: cancel now. False: the work is done, the box closes
  // once its minimum display time has run out.
  void Invalidate(bool now) override;
  void ForgetDelegates() override;
  // Closes the box unless the process is cancelling already.
  void Cancel() override;

  bool IsFinished() const { return mFinished; }
  float GetMinimumTimeLeft() const { return mMinimumTimeLeft; }
  std::int32_t GetParamCount() const { return mParamCount; }

 protected:
  cGUIWaitMsgBoxProcess(const Jy::PureUcs2& text, float minimumDisplaySeconds, std::uint8_t priority,
                        std::uint8_t keep, cGUIDefaultMsgBoxInstance* box);
  ~cGUIWaitMsgBoxProcess() override = default;
  bool OnWork(double dt) override;
  void SetInstanceText() override;

 private:
  CancelCallback mCancel;
  float mMinimumTimeLeft = 0.0f;
  bool mFinished = false;
  Jy::Ucs2 mParams[maxParams];
  std::int32_t mParamCount = 0;
};

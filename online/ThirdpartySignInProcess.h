#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "online/UserPrompt.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// What the game does when an action needs a platform player and none is
// signed in: it asks the player to sign in to the platform and reports the
// outcome to a callback. The game cannot sign a platform player in by itself,
// so the outcome is always a failure (error -1, callback with false); the
// platform's own sign-in then drives the account.
class cThirdpartySignInProcess : public PlatformLib::Process {
 public:
  using Callback = Jy::Delegate<void(bool)>;

  static constexpr const char* kProcessName = "cThirdpartySignInProcess";
  static constexpr std::int32_t kErrorNotSignedIn = -1;
  static constexpr std::int32_t kErrorBadStep = -2;

  // A new process, registered with the process manager. Unless noWaitBox is
  // set a cancelable "PLEASEWAIT" box shows while it runs (pressing its
  // button cancels the process, and the callback is then not called); with
  // prompt the player is first shown "SIGNIN_GAMECENTER" with "MBOK".
  static PlatformLib::PPtr<cThirdpartySignInProcess> Create(const Callback& callback, bool noWaitBox,
                                                            bool prompt);

  std::int32_t GetStep() const { return mStep; }

 protected:
  cThirdpartySignInProcess(const Callback& callback, bool noWaitBox, bool prompt);
  ~cThirdpartySignInProcess() override;

  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  void CloseBoxes();
  // The wait box's cancel button.
  void OnMsgBoxCancel();

  Callback mCallback;
  bool mNoWaitBox;
  bool mPrompt;
  std::int32_t mStep;
  PlatformLib::PPtr<cUserPrompt> mWaitBox;
  PlatformLib::PPtr<cUserPrompt> mPromptBox;
};

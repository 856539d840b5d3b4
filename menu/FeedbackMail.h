#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

class cGUIMsgBoxProcess;

// The contact-support mail: asks "CONTACT_SUPPORT_AYS" and, when the player
// continues, hands over to the platform's mail step, which opens the mail
// composer with the device's details and the game's text logs. Started by
// the contact-support actions of the menus and the pause screen; it
// registers itself and ends by itself. Main thread only.
class cSendFeedbackMailProcess : public PlatformLib::Process {
 public:
  enum eState : std::int32_t { StateStart = 0, StateAsking = 1, StateMail = 2 };
  static constexpr std::uint8_t kContinue = 0;

  cSendFeedbackMailProcess();

  std::int32_t GetMailState() const { return mState; }
  cGUIMsgBoxProcess* GetMsgBoxProcess() const { return mMsgBox.Get(); }

 protected:
  ~cSendFeedbackMailProcess() override;
  bool OnWork(double dt) override;

 private:
  PlatformLib::PPtr<cGUIMsgBoxProcess> mMsgBox;
  std::int32_t mState = StateStart;
};

// The mail step: the platform's composer, filled in and shown. The
// application installs the maker of its own step; without one there is no
// mail.
class cSendFeedbackMailInternalProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cSendFeedbackMailInternalProcess";

  using Maker = PlatformLib::PPtr<cSendFeedbackMailInternalProcess> (*)();
  // Returns the previous maker.
  static Maker SetMaker(Maker maker);
  // A new mail step, started; none without a maker.
  static PlatformLib::PPtr<cSendFeedbackMailInternalProcess> Create();

 protected:
  cSendFeedbackMailInternalProcess() : Process(kProcessName, false) {}
};

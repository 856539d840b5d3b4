#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/services/MailComposer.h"
#include "menu/FeedbackMail.h"

class cSendFeedbackMailiOSProcess;

// The composer's delegate: told how the mail ended, whatever the end, it
// lets the mail step go on.
class LomMailInterfaceDelegate {
 public:
  void setFeedbackMailProcess(cSendFeedbackMailiOSProcess* process) { mFeedbackMailProcess = process; }
  void mailComposeControllerDidFinish(bool handedOver);

 private:
  cSendFeedbackMailiOSProcess* mFeedbackMailProcess = nullptr;
};

// This platform's mail step: the desktop's composer with the support
// address, the subject "Feedback", the device's details in the body and
// every ".txt" file of the documents folder attached. Without a support
// address or a way to send, it ends without a mail.
class cSendFeedbackMailiOSProcess final : public cSendFeedbackMailInternalProcess {
 public:
  enum eState : std::int32_t { StateStart = 0, StateComposing = 1, StateDone = 2 };
  // The number the body names as the application's.
  static constexpr std::int32_t kAppID = 3676;

  cSendFeedbackMailiOSProcess();

  // The maker the application installs.
  static PlatformLib::PPtr<cSendFeedbackMailInternalProcess> Make();
  // The composer's settings for every mail step from now on (tests script
  // the mail program).
  static void SetComposerSettings(const Host::MailComposer::Settings& settings);

  // The mail as it is handed to the composer.
  static Host::MailMessage BuildMail(const std::string& recipient, const std::string& documents);
  // The documents folder's ".txt" files, by name order, as paths.
  static std::vector<std::string> TextLogs(const std::string& documents);

  std::int32_t GetMailState() const { return mState; }
  void SetMailState(std::int32_t state) { mState = state; }
  // Whether a mail went to the composer, and whether it took it.
  bool Composed() const { return mComposed; }
  bool HandedOver() const { return mHandedOver; }
  void SetHandedOver(bool handedOver) { mHandedOver = handedOver; }

 protected:
  bool OnWork(double dt) override;

 private:
  std::int32_t mState = StateStart;
  std::unique_ptr<LomMailInterfaceDelegate> mDelegate;
  std::unique_ptr<Host::MailComposer> mComposer;
  bool mComposed = false;
  bool mHandedOver = false;
};

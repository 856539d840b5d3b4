/*
 * Runs the feedback mail step. The first OnWork builds a mail with device and user details and up
 * to the composer's limit of .txt logs, then hands it to the composer. The composer's finish
 * callback goes through LomMailInterfaceDelegate and sets the process to Done, and the next OnWork
 * releases both and ends. ComposerSettings is one shared static that SetComposerSettings
 * overwrites and that is read when the composer is made, so settings must be set before a step
 * first works.
 */
#include "app/views/FeedbackMail.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "content/GameConfig.h"
#include "online/GameServer.h"
#include "platformlib/system/System.h"
#include "shell/PlatformHelpers.h"

namespace {

Host::MailComposer::Settings& ComposerSettings() {
  static Host::MailComposer::Settings settings;
  return settings;
}

// A null text gives an empty string; the length is used, not a terminator.
std::string Text(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

}  // namespace

// A delegate bound to no process ignores the finish.
void LomMailInterfaceDelegate::mailComposeControllerDidFinish(bool handedOver) {
  if (mFeedbackMailProcess == nullptr) return;
  mFeedbackMailProcess->SetHandedOver(handedOver);
  mFeedbackMailProcess->SetMailState(cSendFeedbackMailiOSProcess::StateDone);
}

cSendFeedbackMailiOSProcess::cSendFeedbackMailiOSProcess() = default;

PlatformLib::PPtr<cSendFeedbackMailInternalProcess> cSendFeedbackMailiOSProcess::Make() {
  PlatformLib::PPtr<cSendFeedbackMailInternalProcess> step(new cSendFeedbackMailiOSProcess);
  step->Start();
  return step;
}

void cSendFeedbackMailiOSProcess::SetComposerSettings(const Host::MailComposer::Settings& settings) {
  ComposerSettings() = settings;
}

// Iteration stops at the first error, which can give a partial list. Only names ending exactly in
// lower-case ".txt", longer than that suffix, and naming regular files are kept.
std::vector<std::string> cSendFeedbackMailiOSProcess::TextLogs(const std::string& documents) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(documents, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && it->is_regular_file(kind))
      names.push_back(name);
  }
  // Sorting before the cut makes the kept logs the first ones by name.
  std::sort(names.begin(), names.end());
  // More than the composer takes would lose the mail; the first ones go.
  if (names.size() > Host::MailComposer::kMaxAttachments) names.resize(Host::MailComposer::kMaxAttachments);
  // Full paths are joined with '/' only after the cut.
  for (std::string& name : names) name = documents + "/" + name;
  return names;
}

Host::MailMessage cSendFeedbackMailiOSProcess::BuildMail(const std::string& recipient,
                                                         const std::string& documents) {
  PlatformLib::System& system = *PlatformLib::System::Get();
  const std::uint64_t userId = PlatformLib::GameServer::Get()->GetConnection().GetUserID();
  Jy::String body;
  body.format("GameTitle:%n\nGameVersion:%n\nDeviceType:%n\nOSVersion:%n\nDeviceID:%n\nUserID:%n\nAppID:%n\n",
              gGameConfig.titleName, static_cast<std::int64_t>(gGameConfig.programVersion),
              system.GetDeviceName(), system.GetOSVersion(), system.GetDeviceID(), userId,
              static_cast<std::int64_t>(kAppID));
  Host::MailMessage mail;
  mail.recipient = recipient;
  mail.subject = "Feedback";
  mail.body = Text(body);
  mail.attachments = TextLogs(documents);
  return mail;
}

bool cSendFeedbackMailiOSProcess::OnWork(double) {
  switch (mState) {
    case StateStart: {
      const std::string recipient = Text(gGameConfig.feedbackMail);
      mComposer = std::make_unique<Host::MailComposer>(ComposerSettings());
      // Without a recipient, or when the composer cannot send, the step ends before a delegate is
      // made.
      if (recipient.empty() || !mComposer->canSendMail()) return true;
      mDelegate = std::make_unique<LomMailInterfaceDelegate>();
      mDelegate->setFeedbackMailProcess(this);
      // The callback captures the raw delegate; mDelegate owns it until the Done branch resets it.
      LomMailInterfaceDelegate* delegate = mDelegate.get();
      mComposed = mComposer->compose(
          BuildMail(recipient, Text(getDocumentPath())),
          [delegate](bool handedOver) { delegate->mailComposeControllerDidFinish(handedOver); });
      // A mail the composer would not take ends the step, as no mail account would.
      if (!mComposed) return true;
      mState = StateComposing;
      return false;
    }
    // Each frame polls the composer, whose callback moves the state to Done.
    case StateComposing:
      mComposer->poll();
      return false;
    // The composer is reset before the delegate, so the delegate outlives it.
    default:
      mComposer.reset();
      mDelegate.reset();
      return true;
  }
}

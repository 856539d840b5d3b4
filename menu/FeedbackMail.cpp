/*
 * Runs the contact-support flow as a three-state process. The first OnWork builds the question
 * box. Later calls wait until that box's process has finished or stopped, and only a kContinue
 * result moves on to StateMail. That state drops the box and starts the installed mail step, whose
 * maker sits in a file-local pointer set through SetMaker.
 */
#include "menu/FeedbackMail.h"

#include <utility>

#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"

namespace {
cSendFeedbackMailInternalProcess::Maker gMailMaker = nullptr;
}  // namespace

cSendFeedbackMailInternalProcess::Maker cSendFeedbackMailInternalProcess::SetMaker(Maker maker) {
  return std::exchange(gMailMaker, maker);
}

PlatformLib::PPtr<cSendFeedbackMailInternalProcess> cSendFeedbackMailInternalProcess::Create() {
  return gMailMaker != nullptr ? gMailMaker() : PlatformLib::PPtr<cSendFeedbackMailInternalProcess>();
}

cSendFeedbackMailProcess::cSendFeedbackMailProcess() : Process("cSendFeedbackMailProcess", true) {}

cSendFeedbackMailProcess::~cSendFeedbackMailProcess() = default;

bool cSendFeedbackMailProcess::OnWork(double) {
  switch (mState) {
    case StateStart:
      mState = StateAsking;
      mMsgBox = PlatformLib::PPtr<cGUIMsgBoxProcess>(
          new cGUIMsgBoxProcess(Jy::PureString("CONTACT_SUPPORT_AYS"), 0, 1, 0, nullptr));
      mMsgBox->AddFunction("CONTINUE", kContinue, cGUIMsgBoxProcess::Callback(), 0);
      // The cancel button's id is 1, which never equals kContinue.
      mMsgBox->AddFunction("MBCANCEL", 1, cGUIMsgBoxProcess::Callback(), 0);
      // Returning false keeps this process working; true ends it.
      return false;
    case StateAsking: {
      const PlatformLib::eProcessState state = mMsgBox->GetState();
      if (state != PlatformLib::eProcessState::Finished && state != PlatformLib::eProcessState::Stopped)
        return false;
      // Only a chosen "CONTINUE" goes on: cancel, a box closed without a
      // choice or by Back all end here.
      const cGUIDefaultMsgBoxInstance* box = mMsgBox->GetBox();
      if (box == nullptr || box->GetResult() != kContinue) return true;
      mState = StateMail;
      return false;
    }
    default:
      mMsgBox->Invalidate(false);
      mMsgBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
      // Its pointer is not kept; the true below ends this process.
      cSendFeedbackMailInternalProcess::Create();
      return true;
  }
}

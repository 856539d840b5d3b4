/*
 * Decides at a game start whether to offer the controls tutorial, then starts the game. OnWork
 * steps through a small state machine: StateStart either goes straight on, hands over to the
 * tutorial layer, or opens a yes/no box. StateAsking waits for the box to close, and StateTutorial
 * waits for the layer to go inactive. The last state saves the profile and calls the start
 * delegate. Both answers set the profile's seen flag, so the question comes up only while that
 * flag is not 1.
 */
#include "menu/screens/TutorialProcess.h"

#include "content/OnlineConfig.h"
#include "content/ProfileSections.h"
#include "content/UserProfile.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/screens/TutorialLayer.h"
#include "telemetry/SessionEvents.h"

namespace {

// The flag is written into the in-memory profile by the answers and reaches storage through the
// forceWrite in the final state.
std::uint8_t& TutorialSeen() { return userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag]; }

}  // namespace

cTutorialProcess::cTutorialProcess(StartGame startGame)
    : Process("cTutorialProcess", true), mStartGame(startGame) {}

cTutorialProcess::~cTutorialProcess() {
  // The question may outlive the process: its buttons must not call back.
  if (!mMsgBox.IsNull()) mMsgBox->ForgetDelegates();
}

bool cTutorialProcess::OnWork(double) {
  switch (mState) {
    case StateStart:
      // The state is set first so that every early return below leaves the process ready to start
      // the game on the next call. Only the question path, or OnTutorialOk through the forced
      // path, moves it elsewhere.
      mState = StateStartGame;
      if (TutorialSeen() == 1 || !cQRTOnlineConfigBase::IsTutorialEnabled()) return false;
      if (cQRTOnlineConfigBase::IsForceTutorialPopUp()) {
        // A forced tutorial takes the same path as the yes button, with no box. OnTutorialOk then
        // moves the state on to StateTutorial.
        OnTutorialOk(nullptr);
        return false;
      }
      mState = StateAsking;
      // The question box is kept in mMsgBox so StateAsking can watch its state and the destructor
      // can detach its buttons.
      mMsgBox = PlatformLib::PPtr<cGUIMsgBoxProcess>(
          new cGUIMsgBoxProcess(Jy::PureString("FIRST_START_TUTORIAL"), 0, 1, 0, nullptr));
      mMsgBox->AddFunction(
          "GUI_YES", 0,
          cGUIMsgBoxProcess::Callback::create<cTutorialProcess, &cTutorialProcess::OnTutorialOk>(*this), 0);
      mMsgBox->AddFunction(
          "GUI_NO", 1,
          cGUIMsgBoxProcess::Callback::create<cTutorialProcess, &cTutorialProcess::OnTutorialCancel>(*this),
          0);
      return false;
    case StateAsking:
      // A box closed without an answer (taken away by the program) starts
      // the game rather than leaving the player stuck.
      if (!mMsgBox.IsNull() && (mMsgBox->GetState() == PlatformLib::eProcessState::Finished ||
                                mMsgBox->GetState() == PlatformLib::eProcessState::Stopped))
        mState = StateStartGame;
      return false;
    case StateTutorial: {
      // The tutorial counts as over once its layer can no longer be found or is no longer active.
      const cTutorialLayer* layer = cTutorialLayer::Find();
      if (layer == nullptr || !layer->IsActive()) mState = StateStartGame;
      return false;
    }
    default:
      // The box reference is dropped before the game starts. Returning true here is the only way
      // OnWork ends the process.
      mMsgBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
      userProfile.forceWrite(true);
      mStartGame();
      return true;
  }
}

void cTutorialProcess::Abandon() {
  // The delegate is emptied before anything else, so the going screen is not reached through it
  // afterwards.
  mStartGame = StartGame();
  if (!mMsgBox.IsNull()) mMsgBox->Invalidate(true);
  mMsgBox = PlatformLib::PPtr<cGUIMsgBoxProcess>();
  Stop();
}

void cTutorialProcess::OnTutorialOk(cGUIMsgBoxProcess*) {
  mState = StateTutorial;
  // Saying yes also marks the tutorial as seen, so it is not offered again even if the layer is
  // missing.
  TutorialSeen() = 1;
  if (cTutorialLayer* layer = cTutorialLayer::Find()) layer->Activate("Button");
}

void cTutorialProcess::OnTutorialCancel(cGUIMsgBoxProcess*) {
  mState = StateStartGame;
  TutorialSeen() = 1;
  // Only the refusal raises the skipped event; the forced path and the yes button do not.
  cTutorialSkippedEvent().Trigger();
}

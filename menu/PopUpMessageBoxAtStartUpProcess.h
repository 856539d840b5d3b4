#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

class cGUIMsgBoxProcess;

// Shows the start tip of the server catalogue once the collection is on
// screen and the game server has signed in: at most as often per tip id as
// the tip allows, never a tip for a table, and to a brand-new player only
// when the tip asks for it. The main menu makes one each time it opens; it
// registers itself and ends by itself. Its end clears the profile's
// first-start flag. Main thread only.
class cPopUpMessageBoxAtStartUpProcess : public PlatformLib::Process {
 public:
  enum eState : std::int32_t {
    StateWaitForCollection = -1,
    StateWaitForQuiet = 0,
    StateShowing = 1,
    StateDone = 2
  };

  // showTip false: the process only waits and clears the first-start flag.
  explicit cPopUpMessageBoxAtStartUpProcess(bool showTip);

  std::int32_t GetPopUpState() const { return mState; }
  bool ShowsTip() const { return mShowTip; }
  cGUIMsgBoxProcess* GetMsgBoxProcess() const { return mMsgBox.Get(); }

 protected:
  ~cPopUpMessageBoxAtStartUpProcess() override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;

 private:
  static bool CollectionShownAndSignedIn();
  void ShowTip();

  PlatformLib::PPtr<cGUIMsgBoxProcess> mMsgBox;
  std::int32_t mState = StateWaitForCollection;
  bool mShowTip;
};

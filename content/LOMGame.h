#pragma once

#include <cstdint>

#include "content/FinishSingleGame.h"
#include "content/TableInfo.h"
#include "gui/ClassRTIObjectPtr.h"
#include "jy/core/String.h"
#include "online/GameServerConnection.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"
#include "shell/Applet.h"

// The game object: the product's hub that the generic start-up, menu and
// table code call at fixed moments. It brings up the long-lived online
// services, connects the game server once the game data is loaded, raises the
// game-server-connect event when the sign-in begins, and hands a finished
// game to the result screen. cLOMGame holds what the product line shares;
// cJXGame, the class Create makes, adds this game's services and the
// platform player's nick name. The applet creates the one instance, keeps it
// for the whole run and calls Init at once. Main thread only.
class cChangeDefaultNickNameToThirdPartyUserNameProcess;

class cLOMGame : public cAppletGame {
 public:
  // A new cJXGame; the caller owns it.
  static cLOMGame* Create();

  cLOMGame() = default;
  ~cLOMGame() override;

  // Brings up the long-lived services once (the per-user profile handler,
  // the notification manager, the internet check and the player's
  // game-server account process) and lets the notification manager's
  // popups show only while the main menu's root screen is open. Later calls
  // do nothing.
  void Init() override;
  // Lets go of the root screen's events.
  virtual void Destroy();
  // Takes over the game configuration (gGameConfig, read just before): the
  // title and the address the game-server connection uses.
  void InitGameConfig() override;
  // The game data has loaded: from now on the game server may be reached, so
  // a connection that is not yet up (disconnected or connecting) is asked to
  // start, to the address of the "GameServerAddress" setting or else the
  // catalogue's, under the configured title, trusting the authorities of
  // the "GameServerCAFile" setting when one is named (the account process
  // decides who signs in); the achievements, the game-server object (whose
  // sign-in state the game object follows), the server clock and the
  // friends' lists come up. Later calls do nothing.
  void OnGameDataLoaded() override;
  // The first menu is up: raises cStartupFinishedEvent.
  void OnStartupFinished() override;
  // A single game ended on `table`: the finish process starts with the
  // table's context id, the score, the value and whether the game counts,
  // and the "Screens" layer opens its "ResultScreen" with 0x80, handing the
  // screen the process when its handler is a cSingleResultScreenInterface.
  // Without that layer or screen the finish process runs on alone (logged).
  // The best minute and the score speed are not used here.
  virtual void OnSingleGameEnd(const TableInfo& table, std::int64_t score, std::int64_t bestOneMinute,
                               std::int64_t scoreSpeed, std::int32_t value, bool counts = true);
  virtual void OnGameFlowDestroyed() {}
  // The platform layer stops: the game-server object lets go of its events.
  virtual void OnPlatformlibStopped();
  virtual void OnVODDataChanged() {}

  // The game-server sign-in state (an eGameServerConnectionState): the
  // connect event when the sign-in begins.
  void OnGameServerLoginChanged(int state);
  void OnPopupsEnabled(cObjectPtr event);
  void OnPopupsDisabled(cObjectPtr event);

  bool IsInitialised() const { return mInitialised; }
  bool IsGameDataLoaded() const { return mGameDataLoaded; }
  // What InitGameConfig took over; empty before.
  const Jy::String& GetTitleID() const { return mTitleID; }
  const Jy::String& GetServerAddress() const { return mServerAddress; }

  // What the connection is asked for: the server's address, the title, the
  // metric version and the connection type.
  static constexpr std::int32_t kMetricVersion = 3676;
  static constexpr std::int32_t kConnectionType = 3;
  // The result screen opens for a new game with this activation parameter.
  static constexpr std::uint32_t kResultScreenActivation = 0x80;
  static constexpr const char* kScreensLayer = "Screens";
  static constexpr const char* kResultScreen = "ResultScreen";
  struct sConnectRequest {
    bool made = false;
    Jy::String address;
    Jy::String titleID;
    std::int32_t metricVersion = kMetricVersion;
    std::int32_t connectionType = kConnectionType;
  };
  const sConnectRequest& GetConnectRequest() const { return mConnectRequest; }
  // The player's game-server account process: it asks for the legal terms
  // and signs the device's guest in. It lives in the application above this
  // library, which installs its maker at start-up (null: none is made).
  using AccountProcessMaker = PlatformLib::PPtr<PlatformLib::Process> (*)();
  static void SetAccountProcessMaker(AccountProcessMaker maker);
  // What Init made with it, or null.
  PlatformLib::Process* GetAccountProcess() const { return mAccountProcess.Get(); }

  // The longest address or file name the settings may give.
  static constexpr std::int32_t kMaxSettingLength = 4096;

 protected:
  PlatformLib::EventHandler<void(cObjectPtr)> mPopupsEnabledHandler;
  PlatformLib::EventHandler<void(cObjectPtr)> mPopupsDisabledHandler;

 private:
  void Connect();

  bool mInitialised = false;
  bool mGameDataLoaded = false;
  sConnectRequest mConnectRequest;
  PlatformLib::PPtr<PlatformLib::Process> mAccountProcess;
  Jy::String mTitleID;
  Jy::String mServerAddress;
  PlatformLib::EventHandler<void(int)> mLoginHandler;
};

class cJXGame : public cLOMGame {
 public:
  // The product line's services, then the online configuration; follows the
  // player's user events and the catalogue's changes.
  void Init() override;
  // A user event of the online player: a different player (3) takes the
  // platform alias as nick name, at once when the game server is signed in,
  // else as soon as it signs in (the platform sign-in usually comes first).
  void OnUserEvent(int event);
  // The game-server sign-in state: a nick name that waited for it goes now.
  void OnSignInState(int state);
  void OnVODDataChangedEvent() { OnVODDataChanged(); }
  bool IsNickNamePending() const { return mNickNamePending; }
  // The last nick-name process started, or null.
  cChangeDefaultNickNameToThirdPartyUserNameProcess* GetNickNameProcess() const { return mNickName.Get(); }

 private:
  void StartNickName();

  bool mNickNamePending = false;
  PlatformLib::PPtr<cChangeDefaultNickNameToThirdPartyUserNameProcess> mNickName;
  PlatformLib::EventHandler<void(int)> mUserEventHandler;
  PlatformLib::EventHandler<void(int)> mSignInHandler;
  PlatformLib::EventHandler<void()> mVODChangedHandler;
};

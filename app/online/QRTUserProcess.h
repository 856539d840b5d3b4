#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "online/GameServerConnection.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Process.h"

class cGUIMsgBoxInstance;
class cGUIDefaultMsgBoxInstance;
class cSpecialMsgBoxInstance;
class cQRTOnlineOperationBaseProcess;

// The player's game-server account for the whole run: makes sure the
// device's own id exists in the secret store, signs in as the device's guest,
// follows the platform player (linking their account once signed in), asks
// for the current privacy policy before any sign-in, offers the deletion of
// the player's data when a changed policy is refused, and keeps a disabled
// account signed out until the player accepts again. The terms are decided
// on a loaded profile and asked in the menus (never over a table being
// played); a box no layer could show yet is asked again a second later, one closed without a choice decides
// nothing, and a refusal without an account is kept as a refusal. The game object makes it at start-up
// (through the maker the application installs). It never ends; one step
// runs per frame. Main thread only.
class cJXiOSQRTUserProcess : public PlatformLib::Process,
                             public PlatformLib::Singleton<cJXiOSQRTUserProcess> {
 public:
  static constexpr const char* kProcessName = "cJXiOSQRTUserProcess";
  // The secret-store item of the device's id: service the bundle identifier.
  static constexpr const char* kKeyChainAccount = "user";
  // The guest's name shows on leaderboards: "Guest" and this many hex
  // digits of the id's SHA-256, never the id itself (which is the login).
  static constexpr std::int32_t kGuestNameDigits = 12;
  // The privacy-policy link is copied into a buffer of this size; a longer
  // one is not opened.
  static constexpr std::int32_t kMaxLinkLength = 2048;
  static constexpr std::int8_t kBoxPriority = 100;
  // A legal box that could not be shown yet is opened again after this.
  static constexpr double kBoxRetrySeconds = 1.0;

  enum eState : std::int32_t {
    StateStart = 0,
    StateIdle = 1,
    StateSignOutForGuest = 2,
    StateGuestLogin = 3,
    StateCheckBeforeLink = 5,
    StateLink = 6,
    StateLegalBox = 7,
    StateDeleteQuestion = 8,
    StateDelete = 9,
    StateLegalBoxAgain = 10,
    StateDeleteRunning = 11,
    StateRestricted = 12,
  };

  // Registers with the process manager (it runs from the next frame) and
  // keeps itself alive until cancelled or shut down; the next Get then makes
  // a new one.
  cJXiOSQRTUserProcess();

  // The device's id in the secret store, made and stored when missing or
  // damaged (a value holding ";" counts as damaged). Without a stored id,
  // the profile's game-server user id in decimal is stored and returned.
  // Empty only when no id can be made.
  static Jy::String UserIDKeyChain();

  // Starts a login with these credentials and keeps them as the last ones.
  static void Connect(const Jy::PureString& userName, std::int32_t authType, const Jy::PureString& authID,
                      const Jy::PureString& password);
  // The sign-in settings both account steps use: the device guest's
  // settings with these credentials and the profile's stored login.
  static PlatformLib::GameServerConnectionParams MakeLoginParams(const Jy::PureString& userName,
                                                                 const sQRTAuthInfo& credentials,
                                                                 bool clientFlag, bool forceEnabled);
  // The configured game-server address, else the catalogue's.
  static Jy::String ServerAddress();
  // The profile has accepted the catalogue's current policy (or a later one).
  static bool PolicyAcceptedAtCurrentVersion();
  // The boxes the account steps share, set up but not opened: the legal
  // terms (reconfirm or reactivate, with the privacy-policy link), the
  // deletion question, and the failed-deletion notice.
  using LinkCallback = Jy::Delegate<bool(cSpecialMsgBoxInstance*)>;
  static PlatformLib::PPtr<cSpecialMsgBoxInstance> NewLegalTermsBox(std::int8_t priority,
                                                                    const LinkCallback& onLink);
  static PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> NewDeleteConfirmBox(std::int8_t priority,
                                                                          const char* cancelKey);
  static PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> NewDeleteErrorBox(std::int8_t priority);
  // Starts the deletion of the account's private data: no wait box, the
  // link it opens is closed again.
  static PlatformLib::PPtr<cQRTOnlineOperationBaseProcess> StartDeletePrivateData(
      const sQRTAuthInfo& account);
  static bool HasFailed(const cQRTOnlineOperationBaseProcess& operation);

  // "Guest" and the first hex digits of the id's SHA-256.
  static Jy::String GuestName(const Jy::PureString& id);

  // The player asked to manage their data while the policy is not accepted
  // or the account is restricted: the legal terms, then a guest login that
  // re-enables the account, then the platform link.
  void DoLegalStuff();

  void OnGameCenterUserEvent(int event);
  void OnConnectionStateChanged(PlatformLib::eGameServerConnectionState state);
  void OnConnectionError(int code);
  // The legal-terms box's link: opens the privacy policy; the box stays open.
  bool OnPPClick(cSpecialMsgBoxInstance* box);
  // Opens the link in the browser unless it is empty or does not fit the
  // link buffer; true when handed to the browser.
  static bool OpenPrivacyPolicy(const Jy::PureString& link);

  std::int32_t GetStep() const { return mState; }
  std::int32_t GetReturnState() const { return mReturnState; }
  std::int32_t GetPendingState() const { return mPendingState; }
  bool IsRestricted() const { return mRestricted; }
  // Settled by a foreground sign-in, which this process leaves alone.
  void SetRestricted(bool restricted) { mRestricted = restricted; }
  cSpecialMsgBoxInstance* GetLegalTermsBox() const;
  cGUIDefaultMsgBoxInstance* GetDeleteConfirmBox() const;
  cQRTOnlineOperationBaseProcess* GetDeleteOperation() const { return mDeleteOperation.Get(); }
  PlatformLib::Process* GetLinkProcess() const { return mLinkProcess.Get(); }

  // Copied into every login Connect starts: asks the server to enable a
  // disabled account again.
  static bool m_ForceEnabled;
  // The credentials of the last login Connect started.
  static sQRTAuthInfo m_AuthInfo;

  // Makes the platform-account link of a signed-in player in place of the
  // standard one (null: the standard one again).
  using LinkFactory = PlatformLib::PPtr<PlatformLib::Process> (*)();
  static void SetLinkFactory(LinkFactory factory);

 protected:
  ~cJXiOSQRTUserProcess() override;
  bool OnWork(double dt) override;
  void OnFinished() override;

 private:
  void CheckLegalTerms(std::int32_t next);
  void PopNewLegalTermsMsgBox();
  void ProcessNewLegalTermsMsgBoxResult(std::int32_t result);
  void PopDeletePrivateDataConfirmMsgBox();
  void CreateDeletePrivateDataOperation();
  void ProcessDeletePrivateDataOperationResult();
  void GuestLogin();
  void RestrictAndSignOut();

  PlatformLib::PPtr<cJXiOSQRTUserProcess> mSelf;
  std::int32_t mState = StateStart;
  std::int32_t mReturnState = StateIdle;
  std::int32_t mPendingState = StateIdle;
  PlatformLib::PPtr<PlatformLib::Process> mLinkProcess;
  PlatformLib::PPtr<cGUIMsgBoxInstance> mLegalTermsBox;
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> mDeleteConfirmBox;
  PlatformLib::PPtr<cQRTOnlineOperationBaseProcess> mDeleteOperation;
  bool mRestricted = true;
  PlatformLib::EventHandler<void(int)> mUserHandler;
  PlatformLib::EventHandler<void(PlatformLib::eGameServerConnectionState)> mStateHandler;
  PlatformLib::EventHandler<void(int)> mErrorHandler;
};

#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "online/GetAuthInfoProcess.h"
#include "online/OnlineOperation.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"

class cGUIMsgBoxInstance;
class cGUIDefaultMsgBoxInstance;
class cSpecialMsgBoxInstance;

// The operation a screen starts when it needs the game server: makes sure the
// connection is up (and, at the asked level, the player signed in), takes the
// credentials, asks for the privacy policy when it is missing or outdated,
// offers the deletion of the player's data when it is refused, leads a
// disabled account back through the legal terms, and tells its creator how it
// ended. The wait box, the error list and the error box with Retry are the
// online operation's.
class cLOMConnectToQRTProcess : public cQRTOnlineOperationBaseProcess {
 public:
  static constexpr const char* kProcessName = "cLOMConnectToQRTProcess";
  // The boxes here are in front of the screen that asked.
  static constexpr std::int8_t kLegalBoxPriority = 1;
  static constexpr std::int8_t kDeleteErrorPriority = 0;

  enum eLevel : std::int32_t {
    // A connection is enough.
    LevelConnected = 0,
    // The player must be signed in.
    LevelSignedIn = 1,
    // Signed in if possible, else a plain connection.
    LevelSignedInIfPossible = 2,
  };

  struct sConfig {
    cQRTOnlineOperationBaseProcess::sConfig base;
    std::int32_t level = LevelConnected;
    // Called once as the operation stops: true on success. May be empty.
    Jy::Delegate<void(bool)> callback;
    // A disabled account does not lead to the legal terms.
    bool noConsentPrompt = false;
  };

  // Starts on the next frame; the creator keeps a reference to wait for it.
  explicit cLOMConnectToQRTProcess(const sConfig& config);

  // A foreground sign-in is under way: the account process leaves the
  // connection and the legal terms to it until it stops.
  static bool IsRunning();

  void OnConnectionError(int code);
  bool OnPPClick(cSpecialMsgBoxInstance* box);

  std::int32_t GetStep() const { return mState; }
  std::int32_t GetLevel() const { return mLevel; }
  bool IsForceEnabled() const { return mForceEnabled; }
  bool IsDisabled() const { return mDisabled; }
  cSpecialMsgBoxInstance* GetLegalTermsBox() const;
  cGUIDefaultMsgBoxInstance* GetDeleteConfirmBox() const { return mDeleteConfirmBox.Get(); }
  cQRTOnlineOperationBaseProcess* GetDeleteOperation() const { return mDeleteOperation.Get(); }

 protected:
  ~cLOMConnectToQRTProcess() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;

 private:
  bool CheckQRTConnectionLevel() const;
  bool CheckLegalStuffBeforeSignin() const;
  void ProcessGetAuthInfoResult();
  void StartConnection();
  void ProcessConnectionResult();
  void ProcessConnectionError(int code);
  void ProcessLegalTermsSignInError();
  void PopNewLegalTermsMsgBox();
  void ProcessNewLegalTermsMsgBoxResult(std::int32_t result);
  void CreateDeletePrivateDataOperation();
  void ProcessDeletePrivateDataOperationResult();
  // Back to a plain connection from the start.
  void FallBackToConnection();
  void AddSignInError(std::int16_t source, std::int32_t code, const char* key);
  void InternalError(std::int32_t code, const char* function = __builtin_FUNCTION(),
                     const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE());
  // An ending the player already saw (or chose): no error box.
  void SuppressErrorBox();
  // Counted as running from construction to the first stop.
  void StopCounting();

  Jy::Delegate<void(bool)> mCallback;
  std::int32_t mLevel;
  bool mNoConsentPrompt;
  PlatformLib::PPtr<cQRTGetAuthInfoProcess> mAuthInfoProcess;
  PlatformLib::PPtr<cGUIMsgBoxInstance> mLegalTermsBox;
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> mDeleteConfirmBox;
  PlatformLib::PPtr<cQRTOnlineOperationBaseProcess> mDeleteOperation;
  sQRTAuthInfo mAuthInfo;
  Jy::String mUserName;
  bool mForceEnabled = false;
  bool mDisabled = false;
  bool mErrorBoxSuppressed = false;
  bool mCallbackCalled = false;
  bool mCounted = true;
  std::int32_t mLastConnectionError = 0;
  PlatformLib::EventHandler<void(int)> mErrorHandler;
  std::int8_t mState = 0;
};

#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "online/UserPrompt.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The common behaviour of every user-visible online operation: a "please
// wait" box while it runs, an error box with Retry and Cancel (or OK) when it
// fails, a cancel button that aborts it, a silent mode without boxes, and a
// list of (source, code) errors that turns into the one text the player sees.

// Where an error came from.
enum ELQVErrorSource : std::int16_t {
  // The operation itself: negative codes (kOperationCancelled, ...).
  eLQVErrorSourceOperation = 0,
  // Never chosen for the shown text.
  eLQVErrorSourceSilent = 1,
  // The game server: its error codes.
  eLQVErrorSourceGameServer = 2,
  // The platform account sign-in.
  eLQVErrorSourcePlatformSignIn = 7,
};

// Where an error was added, for its diagnostic text.
struct sErrorWhere {
  const char* function;
  const char* file;
  std::uint32_t line;
};

// Codes of the operation itself.
enum : std::int32_t {
  kOperationCancelled = -3,
  kOperationTakenOverErrors = -10,
  kOperationMissingProcess = -11,
  kOperationSignInFailed = -21,
};

struct sOperationError {
  std::int16_t source = eLQVErrorSourceOperation;
  bool messagePreferred = false;
  bool consumed = false;
  std::int32_t code = 0;
  Jy::Ucs2 message;
};

// At most kMaxErrors entries, oldest first; the oldest go when more arrive.
struct sLQVErrorObject {
  static constexpr std::int32_t kMaxErrors = 32;

  sOperationError errors[kMaxErrors];
  std::int32_t count = 0;
  Jy::Ucs2 preferredMessage;

  // A preferred, non-empty message also becomes the preferred message.
  void AddError(std::int16_t source, std::int32_t code, const Jy::PureUcs2& message, bool preferred);
  // Takes over another list's entries (dropping the oldest to make room for
  // them and one more), then adds (0, kOperationTakenOverErrors) with the
  // other's text, preferred.
  void AddErrors(const sLQVErrorObject& other);
  // The text to show for the whole list.
  Jy::Ucs2 GetErrorMsg() const;
  // The text for one error. With specialOnly, only the errors that have a
  // text of their own give one; the others give an empty text.
  static Jy::Ucs2 GetErrorMsgFor(std::int16_t source, std::int32_t code, bool specialOnly);
  // Clears the preferred message; marks every entry consumed, or removes all.
  void Clear(bool markOnly);
  // The index of the last entry of that source not yet consumed, or -1.
  std::int32_t FindLastErrorFrom(std::int16_t source) const;
  bool FindError(std::int16_t source, std::int32_t code) const;

 private:
  void DropOldest(std::int32_t n);
};

class cQRTOnlineOperationSubProcess;

class cQRTOnlineOperationBaseProcess : public PlatformLib::Process {
 public:
  struct sConfig {
    bool NoWaitMsgBox = false;
    bool NoErrorMsgBox = false;
    bool CancelableWaitMsgBox = true;
    bool NoRetry = false;
    // 0: the signed-in user's id.
    std::uint64_t UserID = ~0ull;
    bool Silent = false;
    bool SilentCanBeDisabled = true;
  };

  explicit cQRTOnlineOperationBaseProcess(const Jy::PureString& name);
  cQRTOnlineOperationBaseProcess(const Jy::PureString& name, const sConfig& config);

  void ClearError() override;
  virtual Jy::Ucs2 GetErrorMsg() const;
  // The wait box's cancel button: ends the operation cancelled, no retry.
  virtual void OnWaitMsgBoxCancelButtonClicked();

  void PopWaitMsgBox(bool cancelable);
  // At once, or once the box has shown for its minimum time.
  void CloseWaitMsgBox(bool atOnce);
  bool IsErrorMsgRequired() const;
  void PopErrorMsgBox(bool retry);
  // For a work step while the operation has an error: shows the error box
  // and waits for it. Retry clears the error and sets step to retryStep
  // (false: go on); true when the operation is to end.
  bool ProcessErrorState(std::int32_t retryStep, std::int32_t& step);
  void AddError(std::int16_t source, std::int32_t code, bool retryAllowed, const Jy::PureUcs2& message,
                bool preferred);
  // Silent ends unless it may not; true when no longer silent.
  bool DisableSilentMode();
  // Take over the outcome of another operation, a sub-step or a plain
  // process; true when this operation has no error afterwards.
  bool TakeoverProcessState(cQRTOnlineOperationBaseProcess* other);
  bool TakeoverSubProcessState(cQRTOnlineOperationSubProcess* sub);
  bool TakeoverSimpleProcessState(PlatformLib::Process* process, std::int16_t source);
  static std::uint64_t GetNextTransactionToken();
  virtual void OnNetworkOperationTimedOut() {}
  virtual void OnNetworkOperationCompleted() {}

  const sConfig& GetConfig() const { return mConfig; }
  const sLQVErrorObject& GetErrors() const { return mErrors; }
  std::uint64_t GetUserID() const { return mConfig.UserID; }
  bool IsRetryAllowed() const { return mRetryAllowed; }
  bool IsErrorMsgBoxShown() const { return mErrorMsgBoxShown; }
  bool IsOperationCancelled() const { return mCancelled; }
  bool IsSilent() const { return mSilent; }
  bool HasWaitMsgBox() const { return !mWaitMsgBox.IsNull(); }
  bool HasErrorMsgBox() const { return !mErrorMsgBox.IsNull(); }

 protected:
  ~cQRTOnlineOperationBaseProcess() override;
  bool OnStart(double dt) override;
  bool OnStop(double dt) override;
  bool OnCancel(double dt) override;
  // An error entry with the diagnostic text of where it was added.
  // The defaults name the caller.
  void AddDiagnosticError(std::int16_t source, std::int32_t code, const char* function = __builtin_FUNCTION(),
                          const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE());
  // The error box's answer: cUserPrompt::kOpen while it shows, the pressed
  // button's id, or cUserPrompt::kNoButton (also without a box).
  std::int32_t GetErrorMsgBoxResult() const;
  // Forgets the error box (its buttons do nothing any more).
  void DropErrorMsgBox();
  // The player gave up: no error box follows.
  void SetOperationCancelled() { mCancelled = true; }

 private:
  void TakeSignedInUser();
  void MissingProcess(sErrorWhere where);

  sConfig mConfig;
  sLQVErrorObject mErrors;
  bool mRetryAllowed;
  bool mErrorMsgBoxShown = false;
  bool mCancelled = false;
  bool mSilent;
  PlatformLib::PPtr<cUserPrompt> mWaitMsgBox;
  PlatformLib::PPtr<cUserPrompt> mErrorMsgBox;
};

// A step an operation delegates; the operation takes its outcome over.
class cQRTOnlineOperationSubProcess : public PlatformLib::Process {
 public:
  cQRTOnlineOperationSubProcess(std::uint64_t userID, const Jy::PureString& name);

  void ClearError() override;
  virtual Jy::Ucs2 GetErrorMsg() const { return mErrors.GetErrorMsg(); }

  sLQVErrorObject& GetErrors() { return mErrors; }
  const sLQVErrorObject& GetErrors() const { return mErrors; }
  std::uint64_t GetUserID() const { return mUserID; }
  bool IsRetryAllowed() const { return mRetryAllowed; }
  void SetRetryAllowed(bool allowed) { mRetryAllowed = allowed; }
  bool IsOperationCancelled() const { return mCancelled; }
  void SetOperationCancelled(bool cancelled) { mCancelled = cancelled; }

 protected:
  ~cQRTOnlineOperationSubProcess() override = default;

 private:
  sLQVErrorObject mErrors;
  std::uint64_t mUserID;
  bool mRetryAllowed = true;
  bool mCancelled = false;
};

// "Error [source;code] in function F in FILE at line N": kept in the list
// for diagnosis, never shown.
Jy::Ucs2 MakeOperationDiagnostic(std::int16_t source, std::int32_t code, const sErrorWhere& where);

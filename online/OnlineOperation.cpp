/*
 * Builds the bounded error list that turns collected (source, code) errors into one player-facing
 * text, and the base behaviour of online operations on top of it. An operation shows its wait box
 * from OnStart, records failures through AddError or the Takeover methods, and in its work steps
 * calls ProcessErrorState, which shows the error box and either restarts at a retry step or ends
 * the operation. OnStop closes the wait box and shows any error whose box is still due. The retry,
 * cancelled, box-shown and silent flags are shared by these paths and reset by ClearError.
 */
#include "online/OnlineOperation.h"

#include <cstdio>
#include <vector>

#include "online/VELMORGameServer.h"
#include "platformlib/core/Random64.h"
#include "shell/StringTable.h"

namespace {

// Builds a UTF-16 text piece by piece.
class TextBuilder {
 public:
  TextBuilder& Add(const Jy::PureUcs2& text) {
    units_.insert(units_.end(), text.data, text.data + text.length);
    return *this;
  }
  TextBuilder& Add(const char* ascii) {
    // Each byte becomes one unit by its unsigned value, so only ASCII text comes out as intended.
    for (; *ascii != 0; ++ascii) units_.push_back(static_cast<unsigned char>(*ascii));
    return *this;
  }
  Jy::Ucs2 Get() const {
    Jy::Ucs2 text;
    text.set(units_.data(), static_cast<std::int32_t>(units_.size()));
    return text;
  }

 private:
  std::vector<std::uint16_t> units_;
};

Jy::Ucs2 Localised(const char* key) {
  // Without a string table the text is empty rather than the key.
  if (StringTable::sInstance == nullptr) return Jy::Ucs2();
  return StringTable::sInstance->getData(Jy::PureString(key));
}

// The code as 8 lower-case hexadecimal digits.
std::string Hex(std::int32_t code) {
  char digits[9];
  // Nine bytes hold the eight digits and the terminator; the unsigned cast prints negative codes
  // in two's complement, e.g. -3 as fffffffd.
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(code));
  return digits;
}

// "<text of key>\n\n(0x<code>)".
Jy::Ucs2 WithCode(const char* key, std::int32_t code) {
  // For example code 13 gives the key's text followed by "\n\n(0x0000000d)".
  return TextBuilder().Add(Localised(key)).Add("\n\n(0x").Add(Hex(code).c_str()).Add(")").Get();
}

}  // namespace

Jy::Ucs2 MakeOperationDiagnostic(std::int16_t source, std::int32_t code, const sErrorWhere& where) {
  // snprintf cuts the text at 511 characters, so long function or file names shorten it instead of
  // overrunning the buffer.
  char text[512];
  std::snprintf(text, sizeof text, "Error [%d;%d] in function %s in %s at line %u", source, code,
                where.function, where.file, static_cast<unsigned>(where.line));
  return TextBuilder().Add(text).Get();
}

// Error list -------------------------------------------------------------------------------

void sLQVErrorObject::DropOldest(std::int32_t n) {
  // A zero or negative n does nothing and an n above count is clamped, so DropOldest(count)
  // empties the list.
  if (n <= 0) return;
  if (n > count) n = count;
  // Survivors shift to the front and the freed tail slots are reset to default entries; e.g. count
  // 5 and n 2 move entries 2 to 4 into 0 to 2, reset slots 3 and 4, and leave count 3.
  for (std::int32_t i = n; i < count; ++i) errors[i - n] = errors[i];
  for (std::int32_t i = count - n; i < count; ++i) errors[i] = sOperationError();
  count -= n;
}

void sLQVErrorObject::AddError(std::int16_t source, std::int32_t code, const Jy::PureUcs2& message,
                               bool preferred) {
  // A full list loses its oldest entry so the newest always fits.
  if (count == kMaxErrors) DropOldest(1);
  sOperationError& entry = errors[count++];
  entry.source = source;
  entry.messagePreferred = preferred;
  entry.consumed = false;
  entry.code = code;
  entry.message = message;
  // Only a preferred message with text replaces preferredMessage; an empty one keeps the earlier
  // one.
  if (preferred && message.length > 0) preferredMessage = message;
}

void sLQVErrorObject::AddErrors(const sLQVErrorObject& other) {
  const std::int32_t needed = other.count + 1;
  // Room for the other's entries plus the summary entry is made up front; e.g. count 30 and
  // other.count 5 drop 30 + 6 - 32 = 4 of the oldest.
  DropOldest(count + needed - kMaxErrors);
  // The other's text before its entries move: it may be this very list.
  const Jy::Ucs2 summary = other.GetErrorMsg();
  const std::int32_t taken = other.count;
  for (std::int32_t i = 0; i < taken; ++i) {
    // Keeps each copy within kMaxErrors.
    if (count == kMaxErrors) DropOldest(1);
    errors[count++] = other.errors[i];
  }
  // The summary entry is preferred, so its text, when not empty, becomes preferredMessage and is
  // what GetErrorMsg returns first.
  AddError(eLQVErrorSourceOperation, kOperationTakenOverErrors, summary, true);
}

Jy::Ucs2 sLQVErrorObject::GetErrorMsgFor(std::int16_t source, std::int32_t code, bool specialOnly) {
  // Game-server codes 2, 13 and 208 give the sign-in text with the code, while 31 gives the
  // no-internet text with no code.
  if (source == eLQVErrorSourceGameServer) {
    switch (code) {
      case 2:   // not connected
      case 13:  // timed out
      case 208:
        return WithCode("QRT_SIGNIN_ERROR", code);
      case 31:  // no internet connection
        return Localised("NEED_INTERNET");
      default:
        break;
    }
  } else if (source == eLQVErrorSourceOperation && code == kOperationSignInFailed) {
    return WithCode("QRT_SIGNIN_ERROR", code);
  }
  // With specialOnly every other pair gives an empty text, which GetErrorMsg reads as no special
  // text.
  if (specialOnly) return Jy::Ucs2();
  // Otherwise game-server errors still get the sign-in text and every other source the
  // unexpected-error text, both followed by the code.
  return WithCode(source == eLQVErrorSourceGameServer ? "QRT_SIGNIN_ERROR" : "UNEXPECTED_ERROR", code);
}

// The order is: the preferred message; the plain unexpected-error text for an empty list; the
// newest live entry's own preferred message; the newest live operation entry's preferred message
// or special text; last, the unexpected-error text with the newest entry's source and code.
Jy::Ucs2 sLQVErrorObject::GetErrorMsg() const {
  if (preferredMessage.length > 0) return preferredMessage;
  if (count == 0) return Localised("UNEXPECTED_ERROR");
  // Only the newest entry that is neither consumed nor silent is looked at: the break ends the
  // scan there whether or not it had a preferred message.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const sOperationError& entry = errors[i];
    if (entry.consumed || entry.source == eLQVErrorSourceSilent) continue;
    if (entry.messagePreferred && entry.message.length > 0) return entry.message;
    break;
  }
  const std::int32_t own = FindLastErrorFrom(eLQVErrorSourceOperation);
  if (own >= 0) {
    const sOperationError& entry = errors[own];
    if (entry.messagePreferred && entry.message.length > 0) return entry.message;
    Jy::Ucs2 text = GetErrorMsgFor(eLQVErrorSourceOperation, entry.code, true);
    if (text.length > 0) return text;
  }
  // The newest entry is used even when consumed or silent; e.g. source 2 and code 13 give the
  // unexpected-error text followed by "\n\n(2 - 0x0000000d)".
  const sOperationError& last = errors[count - 1];
  const std::string source = std::to_string(last.source);
  return TextBuilder()
      .Add(Localised("UNEXPECTED_ERROR"))
      .Add("\n\n(")
      .Add(source.c_str())
      .Add(" - 0x")
      .Add(Hex(last.code).c_str())
      .Add(")")
      .Get();
}

void sLQVErrorObject::Clear(bool markOnly) {
  // Marking keeps the entries but hides them from FindLastErrorFrom, FindError and the scan in
  // GetErrorMsg.
  preferredMessage = Jy::Ucs2();
  if (markOnly) {
    for (std::int32_t i = 0; i < count; ++i) errors[i].consumed = true;
    return;
  }
  DropOldest(count);
}

std::int32_t sLQVErrorObject::FindLastErrorFrom(std::int16_t source) const {
  for (std::int32_t i = count - 1; i >= 0; --i)
    if (errors[i].source == source && !errors[i].consumed) return i;
  return -1;
}

bool sLQVErrorObject::FindError(std::int16_t source, std::int32_t code) const {
  // Searches oldest first and skips consumed entries.
  for (std::int32_t i = 0; i < count; ++i)
    if (errors[i].source == source && errors[i].code == code && !errors[i].consumed) return true;
  return false;
}

// Operations -------------------------------------------------------------------------------

cQRTOnlineOperationBaseProcess::cQRTOnlineOperationBaseProcess(const Jy::PureString& name)
    : Process(name, false), mRetryAllowed(true), mSilent(false) {}

// Only a configured UserID of 0 is replaced by the signed-in user's id, here and again at OnStart;
// any other value, including the default, is kept.
cQRTOnlineOperationBaseProcess::cQRTOnlineOperationBaseProcess(const Jy::PureString& name,
                                                               const sConfig& config)
    : Process(name, false), mConfig(config), mRetryAllowed(!config.NoRetry), mSilent(config.Silent) {
  TakeSignedInUser();
}

cQRTOnlineOperationBaseProcess::~cQRTOnlineOperationBaseProcess() {
  // Boxes outlive no operation: their delegates point here.
  if (!mWaitMsgBox.IsNull()) mWaitMsgBox->Close();
  // The error box is only invalidated, so its buttons stop calling into this destroyed operation.
  if (!mErrorMsgBox.IsNull()) mErrorMsgBox->Invalidate();
}

void cQRTOnlineOperationBaseProcess::TakeSignedInUser() {
  // Once filled, the id sticks: a later sign-in as someone else does not change it.
  if (mConfig.UserID == 0 && gVELMORGameServer.IsSignedIn()) mConfig.UserID = gVELMORGameServer.GetUserID();
}

bool cQRTOnlineOperationBaseProcess::OnStart(double dt) {
  (void)dt;
  TakeSignedInUser();
  // Whether the wait box gets a cancel button follows CancelableWaitMsgBox.
  PopWaitMsgBox(mConfig.CancelableWaitMsgBox);
  return true;
}

bool cQRTOnlineOperationBaseProcess::OnStop(double dt) {
  (void)dt;
  CloseWaitMsgBox(true);
  // An error still unshown at the end, e.g. one set in the last step, gets its box here unless the
  // operation is cancelled, silent, configured without boxes or has shown one already.
  if (HasError() && IsErrorMsgRequired()) PopErrorMsgBox(false);
  return true;
}

bool cQRTOnlineOperationBaseProcess::OnCancel(double dt) {
  // A cancelled operation waits for nothing any more.
  CloseWaitMsgBox(true);
  return Process::OnCancel(dt);
}

void cQRTOnlineOperationBaseProcess::PopWaitMsgBox(bool cancelable) {
  // A failed prompt leaves mWaitMsgBox null and no cancel button is set.
  if (mConfig.NoWaitMsgBox || mSilent) return;
  if (mWaitMsgBox.IsNull()) {
    mWaitMsgBox = ShowUserWaitPrompt("PLEASEWAIT");
    if (mWaitMsgBox.IsNull()) return;
  }
  // Calling again on an open box only changes its cancel button; an empty label with an empty
  // delegate removes it.
  if (cancelable) {
    mWaitMsgBox->SetCancelButton(
        "MBCANCEL",
        cUserPrompt::CancelDelegate::create<cQRTOnlineOperationBaseProcess,
                                            &cQRTOnlineOperationBaseProcess::OnWaitMsgBoxCancelButtonClicked>(
            *this));
  } else {
    mWaitMsgBox->SetCancelButton(Jy::PureString(), cUserPrompt::CancelDelegate());
  }
}

void cQRTOnlineOperationBaseProcess::CloseWaitMsgBox(bool atOnce) {
  if (mWaitMsgBox.IsNull()) return;
  // Released first: closing may call back.
  PlatformLib::PPtr<cUserPrompt> box = mWaitMsgBox;
  mWaitMsgBox = nullptr;
  if (atOnce) {
    box->Close();
  } else {
    box->Invalidate();
  }
}

bool cQRTOnlineOperationBaseProcess::IsErrorMsgRequired() const {
  return !mConfig.NoErrorMsgBox && !mCancelled && !mErrorMsgBoxShown && !mSilent;
}

void cQRTOnlineOperationBaseProcess::PopErrorMsgBox(bool retry) {
  if (mConfig.NoErrorMsgBox) return;
  if (!mErrorMsgBox.IsNull()) mErrorMsgBox->Invalidate();
  // Showing an error box ends silent mode when SilentCanBeDisabled is set; otherwise the silent
  // flag stays as it was.
  mSilent = mSilent && !mConfig.SilentCanBeDisabled;
  // With retry the buttons are Retry and Cancel, otherwise a single OK; ProcessErrorState reads
  // answer 0 as Retry.
  mErrorMsgBox = ShowUserChoicePrompt(GetErrorMsg(), retry ? "MBRETRY" : "MBOK",
                                      retry ? Jy::PureString("MBCANCEL") : Jy::PureString());
  mErrorMsgBoxShown = true;
}

std::int32_t cQRTOnlineOperationBaseProcess::GetErrorMsgBoxResult() const {
  return mErrorMsgBox.IsNull() ? cUserPrompt::kNoButton : mErrorMsgBox->GetResult();
}

void cQRTOnlineOperationBaseProcess::DropErrorMsgBox() {
  if (!mErrorMsgBox.IsNull()) mErrorMsgBox->Invalidate();
  mErrorMsgBox = nullptr;
}

bool cQRTOnlineOperationBaseProcess::ProcessErrorState(std::int32_t retryStep, std::int32_t& step) {
  // With no box yet, the operation ends at once when no box is wanted; otherwise a box is shown,
  // with Retry only if retry is allowed, and the step waits.
  if (mErrorMsgBox.IsNull()) {
    if (!IsErrorMsgRequired()) return true;
    PopErrorMsgBox(mRetryAllowed);
    return false;
  }
  const std::int32_t result = mErrorMsgBox->GetResult();
  // The box still shows, so the step is to be called again later.
  if (result == cUserPrompt::kOpen) return false;
  // Retry clears every error and flag and forgets the box without invalidating it, then the caller
  // resumes at retryStep.
  if (mRetryAllowed && result == 0) {
    ClearError();
    mErrorMsgBox = nullptr;
    step = retryStep;
    return false;
  }
  // Any other answer, including OK, Cancel or 0 when retry is refused, marks the operation
  // cancelled so OnStop shows no second box.
  mCancelled = true;
  return true;
}

void cQRTOnlineOperationBaseProcess::AddError(std::int16_t source, std::int32_t code, bool retryAllowed,
                                              const Jy::PureUcs2& message, bool preferred) {
  // The process error code is set before the entry is added; with NoRetry the retryAllowed
  // argument is ignored and the flag stays as it was.
  SetError(code);
  mErrors.AddError(source, code, message, preferred);
  if (!mConfig.NoRetry) mRetryAllowed = retryAllowed;
}

void cQRTOnlineOperationBaseProcess::AddDiagnosticError(std::int16_t source, std::int32_t code,
                                                        const char* function, const char* file,
                                                        std::uint32_t line) {
  // Adds only a non-preferred entry; the process error code and the retry flag are left alone.
  mErrors.AddError(source, code, MakeOperationDiagnostic(source, code, {function, file, line}), false);
}

void cQRTOnlineOperationBaseProcess::ClearError() {
  Process::ClearError();
  // Entries are removed, not merely marked, and retry goes back to what the config allows, as at a
  // fresh start.
  mErrors.Clear(false);
  mRetryAllowed = !mConfig.NoRetry;
  mErrorMsgBoxShown = false;
  mCancelled = false;
}

bool cQRTOnlineOperationBaseProcess::DisableSilentMode() {
  if (mConfig.SilentCanBeDisabled) mSilent = false;
  // Also true when the operation was not silent to begin with.
  return !mSilent;
}

Jy::Ucs2 cQRTOnlineOperationBaseProcess::GetErrorMsg() const { return mErrors.GetErrorMsg(); }

void cQRTOnlineOperationBaseProcess::OnWaitMsgBoxCancelButtonClicked() {
  // The box is only forgotten here, not closed, and retry is refused whatever the config says.
  mWaitMsgBox = nullptr;
  mCancelled = true;
  SetError(kOperationCancelled);
  AddDiagnosticError(eLQVErrorSourceOperation, kOperationCancelled);
  mRetryAllowed = false;
  Cancel();
}

void cQRTOnlineOperationBaseProcess::MissingProcess(sErrorWhere where) {
  SetError(kOperationMissingProcess);
  AddDiagnosticError(eLQVErrorSourceOperation, kOperationMissingProcess, where.function, where.file,
                     where.line);
  // A missing process stays retryable unless the config forbids retry.
  mRetryAllowed = !mConfig.NoRetry;
}

bool cQRTOnlineOperationBaseProcess::TakeoverProcessState(cQRTOnlineOperationBaseProcess* other) {
  if (other == nullptr) {
    // The null case records kOperationMissingProcess, so the answer is false.
    MissingProcess({__func__, __FILE__, __LINE__});
    return !HasError();
  }
  // Silent mode is inherited from the other, and forced on when this operation may not leave it.
  mSilent = other->IsSilent() || !mConfig.SilentCanBeDisabled;
  if (other->HasError()) {
    // Retry permission, the cancelled flag and whether a box was shown carry over, so the same
    // error is not shown twice.
    mErrors.AddErrors(other->GetErrors());
    mRetryAllowed = other->IsRetryAllowed() && !mConfig.NoRetry;
    mCancelled = other->IsOperationCancelled();
    mErrorMsgBoxShown = other->IsErrorMsgBoxShown();
    // The process error stays as it is: the other operation has spoken to
    // the player already. The answer still tells the caller it failed.
    return false;
  }
  // Without an error in the other, only this operation's own error decides the answer.
  return !HasError();
}

bool cQRTOnlineOperationBaseProcess::TakeoverSubProcessState(cQRTOnlineOperationSubProcess* sub) {
  if (sub == nullptr) {
    MissingProcess({__func__, __FILE__, __LINE__});
    return !HasError();
  }
  if (sub->HasError()) {
    // The sub-step's failure is this operation's: without the error it
    // would end as if it had succeeded and show no box.
    SetError(sub->GetErrorCode());
    // Sub-steps have no error box, so whether this operation showed one stays as it was.
    mErrors.AddErrors(sub->GetErrors());
    mRetryAllowed = sub->IsRetryAllowed() && !mConfig.NoRetry;
    mCancelled = sub->IsOperationCancelled();
  }
  return !HasError();
}

bool cQRTOnlineOperationBaseProcess::TakeoverSimpleProcessState(PlatformLib::Process* process,
                                                                std::int16_t source) {
  if (process == nullptr) {
    MissingProcess({__func__, __FILE__, __LINE__});
  } else if (process->IsCanceled()) {
    SetError(kOperationCancelled);
    AddDiagnosticError(eLQVErrorSourceOperation, kOperationCancelled);
    mRetryAllowed = !mConfig.NoRetry;
    mCancelled = true;
  } else if (process->HasError()) {
    SetError(process->GetErrorCode());
    // The entry's text is the diagnostic and not preferred, so for e.g. source 2 and code 13 the
    // player sees the unexpected-error text with "(2 - 0x0000000d)" unless a preferred message or
    // an operation entry gives another.
    AddDiagnosticError(source, process->GetErrorCode());
    mRetryAllowed = !mConfig.NoRetry;
  }
  return !HasError();
}

std::uint64_t cQRTOnlineOperationBaseProcess::GetNextTransactionToken() {
  // Each call draws the next value of the default random generator.
  return PlatformLib::DefaultRandom::Get()->GetNext();
}

cQRTOnlineOperationSubProcess::cQRTOnlineOperationSubProcess(std::uint64_t userID, const Jy::PureString& name)
    : Process(name, false), mUserID(userID) {
  // As in the operation, only a user id of 0 is replaced by the signed-in user's.
  if (mUserID == 0 && gVELMORGameServer.IsSignedIn()) mUserID = gVELMORGameServer.GetUserID();
}

void cQRTOnlineOperationSubProcess::ClearError() {
  Process::ClearError();
  mErrors.Clear(false);
  // Unlike the operation's ClearError, retry is always allowed again and the cancelled flag is
  // kept.
  mRetryAllowed = true;
}

/*
 * Ties a standard box to a process that ends with the button the user chose. The constructors set
 * the box's keep, priority and flags and take the text either as a string-table key or as a
 * literal. Each AddFunction pairs a button with a callback at the next index. OnWork opens the box
 * once its channel works, waits until the box is no longer open, then calls the callback whose
 * index equals the result and ends; result 6 ends quietly, and any other result sets error -1.
 */
#include "menu/GUIMsgBoxProcess.h"

#include "shell/StringTable.h"

cGUIMsgBoxProcess::cGUIMsgBoxProcess(const Jy::PureString& text, std::uint32_t flags, std::int8_t priority,
                                     std::uint8_t keep, cGUIDefaultMsgBoxInstance* box)
    : cGUIMsgBoxProcess(Jy::PureString("cGUIMsgBoxProcess"), box) {
  SetupBox(flags, priority, keep);
  SetText(text);
}

cGUIMsgBoxProcess::cGUIMsgBoxProcess(const Jy::PureUcs2& text, std::uint32_t flags, std::int8_t priority,
                                     std::uint8_t keep, cGUIDefaultMsgBoxInstance* box)
    : cGUIMsgBoxProcess(Jy::PureString("cGUIMsgBoxProcess"), box) {
  SetupBox(flags, priority, keep);
  SetText(text);
}

cGUIMsgBoxProcess::cGUIMsgBoxProcess(const Jy::PureString& name, cGUIDefaultMsgBoxInstance* box)
    : Process(name, true) {
  // A box passed in by the caller is used; otherwise a new standard box is made.
  mBox = box != nullptr ? box : new cGUIDefaultMsgBoxInstance;
}

void cGUIMsgBoxProcess::SetupBox(std::uint32_t flags, std::int8_t priority, std::uint8_t keep) {
  mBox->keep = keep;
  mBox->priority = priority;
  mBox->flags = flags;
}

void cGUIMsgBoxProcess::SetText(const Jy::PureString& text) {
  // A text too long for a key is a caller's literal, never cut into another
  // key.
  const bool isKey = text.length > 0 && text.length <= maxKeyLength && StringTable::sInstance != nullptr &&
                     StringTable::sInstance->getIndex(text) != -1;
  // The key is resolved in GetInstanceText when the box opens, while a literal is copied now; a
  // failed copy leaves the text empty.
  if (isKey) {
    mTextKey = Jy::String(text);
    mLiteralText = Jy::Ucs2();
  } else {
    mTextKey = Jy::String();
    mLiteralText = Jy::Ucs2();
    if (text.length > 0 && !mLiteralText.set(text.data, text.length)) mLiteralText = Jy::Ucs2();
  }
}

void cGUIMsgBoxProcess::AddFunction(const Jy::PureString& textKey, std::int32_t id, Callback callback,
                                    std::uint8_t style) {
  // Past maxFunctions the call is ignored, and neither a callback nor a button is added.
  if (mFunctionCount >= maxFunctions) return;
  mFunctions[mFunctionCount++] = callback;
  cGUIDefaultMsgBoxInstance::sButton button;
  button.textKey = Jy::String(textKey);
  button.id = id;
  button.style = style;
  mBox->AddButton(button);
  // Raising the count makes a presenter lay the box out again.
  ++mBox->changeCount;
}

void cGUIMsgBoxProcess::AddFunction(const Jy::PureString& textKey, std::int32_t id,
                                    const Jy::PureString& countdownKey, float seconds, Callback callback) {
  if (mFunctionCount >= maxFunctions) return;
  mFunctions[mFunctionCount++] = callback;
  mBox->AddButton(id, textKey, countdownKey, seconds);
  ++mBox->changeCount;
}

void cGUIMsgBoxProcess::ForgetDelegates() {
  for (Callback& function : mFunctions) function = Callback();
}

void cGUIMsgBoxProcess::Invalidate(bool cancel) {
  ForgetDelegates();
  if (cancel) Cancel();
}

cGUIMsgBoxProcess::~cGUIMsgBoxProcess() = default;

void cGUIMsgBoxProcess::Cancel() {
  if (!mBox.IsNull()) {
    // Peek, not Get, so cancelling never makes the service.
    if (cGUIMsgBoxHandler* service = cGUIMsgBoxHandler::Peek()) service->CloseMsgBox(mBox.Get());
  }
  Process::Cancel();
}

bool cGUIMsgBoxProcess::IsCloseEventValid() const { return !mBox.IsNull() && mBox->IsCloseEventValid(); }

Jy::Ucs2 cGUIMsgBoxProcess::GetInstanceText() const {
  // A literal takes precedence over a key.
  if (mLiteralText.length > 0) return mLiteralText;
  if (StringTable::sInstance != nullptr && mTextKey.length > 0)
    return StringTable::sInstance->getData(mTextKey);
  return Jy::Ucs2();
}

void cGUIMsgBoxProcess::SetInstanceText() {
  mBox->text = GetInstanceText();
  ++mBox->changeCount;
}

bool cGUIMsgBoxProcess::OpenBox() {
  // The service made in this very frame has not started its channels yet:
  // the box waits a frame rather than being refused.
  cGUIMsgBoxHandler* service = cGUIMsgBoxHandler::Get();
  const PlatformLib::eProcessState state = service->GetChannel(channel)->GetState();
  // mStep stays 0, so OnWork tries again next frame.
  if (state < PlatformLib::eProcessState::Work) return false;
  SetInstanceText();
  mStep = 1;
  service->OpenMsgBox(mBox.Get(), channel);
  return true;
}

bool cGUIMsgBoxProcess::OnWork(double) {
  if (mStep == 0) {
    OpenBox();
    return false;
  }
  if (mBox->IsOpen()) return false;
  const std::uint8_t result = mBox->GetResult();
  // For example, with two functions, result 1 calls the second callback, while result 5, Back (8)
  // or 0xFF set error -1.
  if (result <= 5 && result < mFunctionCount) {
    mFunctions[result](this);
  } else if (result != cGUIMsgBoxInstance::resultClosed) {
    // Back with no button for it, no such button, or no result.
    SetError(-1);
  }
  return true;
}

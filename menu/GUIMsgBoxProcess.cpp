#include "menu/GUIMsgBoxProcess.h"

#include "online/ZaruvidAVCHandler.h"
#include "shell/StringTable.h"

cGUIMsgBoxProcess::cGUIMsgBoxProcess(const Jy::PureString& text, std::uint32_t flags, std::int8_t priority,
                                     std::uint8_t keep, cGUIDefaultMsgBoxInstance* box)
    : Process("cGUIMsgBoxProcess", true) {
  SetupBox(flags, priority, keep, box);
  const bool isKey = text.length <= maxKeyLength && StringTable::sInstance != nullptr &&
                     StringTable::sInstance->getIndex(text) != -1;
  if (isKey) {
    mTextKey = Jy::String(text);
  } else if (text.length > 0) {
    // Shown as it stands; a text too long for a key never becomes one.
    mLiteralText.set(text.data, text.length);
  }
}

cGUIMsgBoxProcess::cGUIMsgBoxProcess(const Jy::PureUcs2& text, std::uint32_t flags, std::int8_t priority,
                                     std::uint8_t keep, cGUIDefaultMsgBoxInstance* box)
    : Process("cGUIMsgBoxProcess", true) {
  SetupBox(flags, priority, keep, box);
  mLiteralText = Jy::Ucs2(text);
}

void cGUIMsgBoxProcess::SetupBox(std::uint32_t flags, std::int8_t priority, std::uint8_t keep,
                                 cGUIDefaultMsgBoxInstance* box) {
  mBox = box != nullptr ? box : new cGUIDefaultMsgBoxInstance;
  mBox->keep = keep;
  mBox->priority = priority;
  mBox->flags = flags;
}

void cGUIMsgBoxProcess::AddFunction(const Jy::PureString& textKey, std::int32_t id, Callback callback,
                                    std::uint8_t style) {
  if (mFunctionCount >= maxFunctions) return;
  mFunctions[mFunctionCount++] = callback;
  cGUIDefaultMsgBoxInstance::sButton button;
  button.textKey = Jy::String(textKey);
  button.id = id;
  button.style = style;
  mBox->AddButton(button);
}

void cGUIMsgBoxProcess::AddFunction(const Jy::PureString& textKey, std::int32_t id,
                                    const Jy::PureString& countdownKey, float seconds, Callback callback) {
  if (mFunctionCount >= maxFunctions) return;
  mFunctions[mFunctionCount++] = callback;
  cGUIDefaultMsgBoxInstance::sButton button;
  button.textKey = Jy::String(textKey);
  button.id = id;
  button.style = 2;
  button.countdownKey = Jy::String(countdownKey);
  button.countdownSeconds = seconds;
  mBox->AddButton(button);
}

void cGUIMsgBoxProcess::RemoveFunctions() {
  for (Callback& function : mFunctions) function = Callback();
  mFunctionCount = 0;
  mBox->RemoveButtons();
  ++mBox->changeCount;
}

void cGUIMsgBoxProcess::Invalidate(bool cancel) {
  for (Callback& function : mFunctions) function = Callback();
  if (cancel) Cancel();
}

cGUIMsgBoxProcess::~cGUIMsgBoxProcess() { ReleaseDisplay(); }

void cGUIMsgBoxProcess::ReleaseDisplay() {
  if (!mHoldsDisplay) return;
  mHoldsDisplay = false;
  gAVCHandler.EnableDisplay();
}

void cGUIMsgBoxProcess::Cancel() {
  if (!mBox.IsNull()) gGUIMsgBoxHandler.CloseMsgBox(mBox.Get());
  ReleaseDisplay();
  Process::Cancel();
}

bool cGUIMsgBoxProcess::IsCloseEventValid() const { return !mBox.IsNull() && mBox->IsCloseEventValid(); }

void cGUIMsgBoxProcess::SetInstanceText() {
  if (mLiteralText.length > 0) {
    mBox->text = mLiteralText;
  } else if (StringTable::sInstance != nullptr) {
    mBox->text = StringTable::sInstance->getData(mTextKey);
  }
  ++mBox->changeCount;
}

bool cGUIMsgBoxProcess::OnWork(double dt) {
  (void)dt;
  if (mStep == 0) {
    SetInstanceText();
    mStep = 1;
    // A box the service refuses counts as closed without a choice: the
    // process finishes and no delegate runs.
    if (!gGUIMsgBoxHandler.OpenMsgBox(mBox.Get(), channel)) return true;
    // Outside content stays hidden while the box shows.
    gAVCHandler.DisableDisplay();
    mHoldsDisplay = true;
    return false;
  }
  if (mBox->IsOpen()) return false;
  ReleaseDisplay();
  const std::uint8_t result = mBox->GetResult();
  if (result <= 5 && result < mFunctionCount) {
    mFunctions[result](this);
  } else if (result != cGUIDefaultMsgBoxInstance::resultClosed) {
    SetError(-1);
  }
  return true;
}

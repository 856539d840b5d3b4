#pragma once

#include <cstdint>

#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/GUIMsgBox.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// A question or notice for the user: the process opens its box on channel 1
// in its first working step, waits until the box has ended, runs the
// delegate of the chosen button and finishes. Create it and forget it; the
// process manager keeps it until it has finished.
//
//     auto* box = new cGUIMsgBoxProcess("GO_ONLINE", 2, 1, 0, nullptr);
//     box->AddFunction("MBOK", 0, {}, 0);
class cGUIMsgBoxProcess : public PlatformLib::Process {
 public:
  using Callback = Jy::Delegate<void(cGUIMsgBoxProcess*)>;
  static constexpr std::int32_t maxFunctions = 4;
  static constexpr std::int32_t maxKeyLength = cGUIDefaultMsgBoxInstance::maxKeyLength;
  static constexpr std::int32_t channel = 1;

  // A string-table key (when the string table knows it and it fits 64
  // characters) looked up when the box opens; any other text is shown as it
  // stands. A null box makes a standard one.
  cGUIMsgBoxProcess(const Jy::PureString& text, std::uint32_t flags, std::int8_t priority, std::uint8_t keep,
                    cGUIDefaultMsgBoxInstance* box);
  cGUIMsgBoxProcess(const Jy::PureUcs2& text, std::uint32_t flags, std::int8_t priority, std::uint8_t keep,
                    cGUIDefaultMsgBoxInstance* box);

  // Appends a button and its delegate (which may be empty); ignored once 4
  // are held. The box itself has room for two buttons.
  void AddFunction(const Jy::PureString& textKey, std::int32_t id, Callback callback, std::uint8_t style);
  // A countdown button (style 2).
  void AddFunction(const Jy::PureString& textKey, std::int32_t id, const Jy::PureString& countdownKey,
                   float seconds, Callback callback);

  // Forgets every delegate; with true also cancels.
  virtual void Invalidate(bool cancel);
  // Forgets every delegate a caller handed in (before the caller goes).
  virtual void ForgetDelegates();
  // Closes the box when there is one, then cancels the process.
  void Cancel() override;
  bool IsCloseEventValid() const;

  cGUIDefaultMsgBoxInstance* GetBox() const { return mBox.Get(); }
  std::int32_t GetFunctionCount() const { return mFunctionCount; }
  std::int32_t GetStep() const { return mStep; }
  const Jy::String& GetTextKey() const { return mTextKey; }
  const Jy::Ucs2& GetLiteralText() const { return mLiteralText; }

 protected:
  // For the wait boxes: their own process name, a new standard box when
  // none is given.
  cGUIMsgBoxProcess(const Jy::PureString& name, cGUIDefaultMsgBoxInstance* box);
  ~cGUIMsgBoxProcess() override;
  bool OnWork(double dt) override;
  // Step 0: the text is set and the box opened on channel 1 once the
  // service's channel works (false until then).
  bool OpenBox();
  void SetText(const Jy::PureString& text);
  void SetText(const Jy::PureUcs2& text) { mLiteralText = Jy::Ucs2(text); }
  // The literal text, else the key's text from the string table.
  Jy::Ucs2 GetInstanceText() const;
  virtual void SetInstanceText();

  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> mBox;
  std::int32_t mStep = 0;

 private:
  void SetupBox(std::uint32_t flags, std::int8_t priority, std::uint8_t keep);

  Callback mFunctions[maxFunctions];
  std::int32_t mFunctionCount = 0;
  Jy::String mTextKey;
  Jy::Ucs2 mLiteralText;
};

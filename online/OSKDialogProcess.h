#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/Ucs2.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The on-screen keyboard dialog: started with a text, it ends when the
// player posts (the text taken) or cancels. The platform's dialog lives with
// the application's views above this layer; the application installs the
// maker.
class cZaruvidOSKDialogProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "cZaruvidOSKDialogProcess";
  // The error a cancelled dialog ends with.
  static constexpr std::int32_t kCancelledError = 1;

  using Maker = PlatformLib::PPtr<cZaruvidOSKDialogProcess> (*)(const Jy::PureUcs2& initial);
  // Returns the previous maker.
  static Maker SetMaker(Maker maker);
  // The platform's dialog, started with the text; none without a keyboard.
  static PlatformLib::PPtr<cZaruvidOSKDialogProcess> Create(const Jy::PureUcs2& initial);

  const std::vector<std::uint16_t>& GetInitialText() const { return mInitial; }
  // The posted text (UTF-16); empty before the end, the initial text after
  // a cancel (which also ends with the error kCancelledError).
  const std::vector<std::uint16_t>& GetText() const { return mText; }
  bool IsCancelled() const { return mCancelled; }

 protected:
  cZaruvidOSKDialogProcess(const Jy::PureString& name, const Jy::PureUcs2& initial);

  std::vector<std::uint16_t> mInitial;
  std::vector<std::uint16_t> mText;
  bool mCancelled = false;
};

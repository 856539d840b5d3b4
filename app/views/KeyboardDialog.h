#pragma once

#include <memory>

#include "app/views/ViewControllers.h"
#include "online/OSKDialogProcess.h"

// The on-screen keyboard dialog of this platform: the multi-line text-entry
// screen, polled once per frame until the player posts or cancels.
class cAppleOSKDialogProcess final : public cZaruvidOSKDialogProcess {
 public:
  explicit cAppleOSKDialogProcess(const Jy::PureUcs2& initial);

  // The maker the application installs.
  static PlatformLib::PPtr<cZaruvidOSKDialogProcess> Make(const Jy::PureUcs2& initial);

  CustomKeyboardViewController* GetController() const { return mController.get(); }

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  void OnFinished() override;

 private:
  std::unique_ptr<CustomKeyboardViewController> mController;
};

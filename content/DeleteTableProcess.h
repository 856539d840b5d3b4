#pragma once

#include <cstdint>

#include "content/ContentBoxes.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// Removes the downloaded package of a table after the player confirms
// ("AYS_DELETE_TABLE": "DELETE_TABLE" or "GUI_NO"), shows "PLEASEWAIT" for
// at least a second meanwhile, then rescans the installed tables so that the
// table list shows it as downloadable again. A base table stands for its
// selected skin. A table that is not installed, or has no record, ends the
// process without a box.
class cDeleteTableProcess : public PlatformLib::Process {
 public:
  static constexpr float kWaitMinimumSeconds = 1.0f;

  explicit cDeleteTableProcess(std::int32_t contextId);

  std::int32_t GetStep() const { return mStep; }
  const Jy::String& GetPackageFileName() const { return mPackageFileName; }

 protected:
  ~cDeleteTableProcess() override = default;
  bool OnWork(double dt) override;

 private:
  PlatformLib::PPtr<cContentBox> mConfirmBox;
  PlatformLib::PPtr<cContentBox> mWaitBox;
  std::int32_t mContextId;
  std::int32_t mStep = 0;
  Jy::String mPackageFileName;
  // The record whose package goes: the table's, or its selected skin's.
  std::int32_t mPackageContextId = -1;
};

// The removal of one table's package file from the device.
class cDeleteTableInternalProcess : public PlatformLib::Process {
 public:
  static PlatformLib::PPtr<cDeleteTableInternalProcess> Create(std::int32_t contextId,
                                                               const Jy::PureString& packageFileName);

 protected:
  explicit cDeleteTableInternalProcess(const Jy::PureString& packageFileName)
      : Process("cDeleteTableInternalProcess", true), mPackageFileName(packageFileName) {}
  ~cDeleteTableInternalProcess() override = default;

  Jy::String mPackageFileName;
};

// Removes the table's package when it lies directly in the library folder,
// where downloads go; packages elsewhere (the game's own data) stay. The
// outcome is not reported: the rescan shows what is installed.
class ciOSDeleteTableProcess final : public cDeleteTableInternalProcess {
 public:
  ciOSDeleteTableProcess(std::int32_t contextId, const Jy::PureString& packageFileName)
      : cDeleteTableInternalProcess(packageFileName), mContextId(contextId) {}

  // The file a data path names when it may be removed: "<library>/<name>.jyp"
  // (one trailing "|" dropped), nothing below or beside; empty otherwise.
  static Jy::String RemovablePath(const Jy::PureString& dataPath, const Jy::PureString& library);

 protected:
  ~ciOSDeleteTableProcess() override = default;
  bool OnWork(double dt) override;

 private:
  std::int32_t mContextId;
};

#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// Publishing a result to a social network. This platform has no such
// network: both factories give no process, and the publish screen treats
// publishing as not available.
class cZaruvidPrepareFBPublishProcess : public PlatformLib::Process {
 public:
  static PlatformLib::PPtr<cZaruvidPrepareFBPublishProcess> Create();

 protected:
  explicit cZaruvidPrepareFBPublishProcess(const Jy::PureString& name) : Process(name, false) {}
};

class cZaruvidFBPublishProcess : public PlatformLib::Process {
 public:
  static PlatformLib::PPtr<cZaruvidFBPublishProcess> Create(const Jy::PureString& title,
                                                            const Jy::PureString& text, std::int32_t kind,
                                                            std::int64_t value);

 protected:
  explicit cZaruvidFBPublishProcess(const Jy::PureString& name) : Process(name, false) {}
};

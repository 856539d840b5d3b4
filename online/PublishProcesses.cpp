/*
 * Both factories ignore their arguments and return a null pointer, so callers get no publish
 * process and must check for null before using one.
 */
#include "online/PublishProcesses.h"

PlatformLib::PPtr<cZaruvidPrepareFBPublishProcess> cZaruvidPrepareFBPublishProcess::Create() {
  return nullptr;
}

PlatformLib::PPtr<cZaruvidFBPublishProcess> cZaruvidFBPublishProcess::Create(const Jy::PureString&,
                                                                             const Jy::PureString&,
                                                                             std::int32_t, std::int64_t) {
  return nullptr;
}

#pragma once

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "platformlib/core/Singleton.h"

namespace Jy {
class FileSystem;
}  // namespace Jy

// One service that holds data about this device: it adds the query
// parameters by which the personal-data page finds that data. Built by class
// name from the catalogue's "GDPR.cfg". The base adds nothing.
class cGDPRHandlerBase : public Jy::VSharedObject {
  RTI_DECLARE_ROOT_CLASS(cGDPRHandlerBase)

 public:
  cGDPRHandlerBase() = default;
  ~cGDPRHandlerBase() override = default;
  virtual void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);
  // Appends this service's parameters ("&NAME=value") to the link.
  virtual void ProvideInfoForURL(Jy::String& url);
};

// The usage-analytics package. It would add the advertising and vendor
// identifiers; this platform has neither, so it adds nothing and invents none.
class cGDPRAnalyticsHandler : public cGDPRHandlerBase {
  RTI_DECLARE_CLASS(cGDPRAnalyticsHandler)

 public:
  void ProvideInfoForURL(Jy::String& url) override;
};

// The registered consent handlers, in the order of the file that named them.
class cZiDezozudGDPRHandler : public PlatformLib::Singleton<cZiDezozudGDPRHandler> {
 public:
  // Replaces the handlers by those the file lists; a file that is missing or
  // reports problems keeps the current ones. Only classes derived from
  // cGDPRHandlerBase are built: the file is downloaded, and a foreign class
  // name must create nothing.
  void LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem);
  // Every handler's parameters, in order, appended to the link.
  void ProvideInfoForURL(Jy::String& url);

  std::int32_t GetHandlerCount() const { return mHandlers.count; }
  cGDPRHandlerBase* GetHandler(std::int32_t index) const {
    return index >= 0 && index < mHandlers.count ? mHandlers[index].get() : nullptr;
  }
  void Clear() { mHandlers.destroy(); }

 private:
  Jy::DynamicArray<Jy::SharedPointer<cGDPRHandlerBase>> mHandlers;
};

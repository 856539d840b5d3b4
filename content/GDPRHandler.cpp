/*
 * Builds the consent handlers that a configuration file names, and lets each one append its
 * parameters to a link. cGDPRHandlerBase and cGDPRAnalyticsHandler register run-time class records
 * whose create and destroy functions manage a reference count held on the object. LoadFrom parses
 * the file and has the serializer build each struct node as a handler. Only classes registered
 * under cGDPRHandlerBase are accepted. It stores each handler in a shared-pointer list and then
 * drops the creation's handle. ProvideInfoForURL walks that list in file order.
 */
#include "content/GDPRHandler.h"

#include "gui/ConfigSerializer.h"
#include "gui/GUIConfigLoader.h"
#include "jy/core/Config.h"
#include "shell/AppLog.h"

// Handlers are shared: creating one hands out the first reference, and
// destroying the handle drops it.
tClassRTI cGDPRHandlerBase::s_ClassRTI("cGDPRHandlerBase", &cGDPRHandlerBase::InitClassRTI,
                                       &cGDPRHandlerBase::CreateObject, &cGDPRHandlerBase::DestroyObject);
void cGDPRHandlerBase::InitClassRTI(cClassRTIBase* rti) { InitClass(rti, nullptr); }
void cGDPRHandlerBase::InitClass(cClassRTIBase*, cGDPRHandlerBase*) {}
cObjectPtr cGDPRHandlerBase::CreateObject() {
  auto* handler = new cGDPRHandlerBase();
  ++handler->referenceCount;
  return cObjectPtr(handler, &s_ClassRTI);
}
void cGDPRHandlerBase::DestroyObject(cObjectPtr& object) {
  auto* handler = static_cast<cGDPRHandlerBase*>(object.mObject);
  // The object is deleted only when its last reference is dropped. The handle is emptied either
  // way, so it no longer points at the object.
  if (handler != nullptr && --handler->referenceCount <= 0) delete handler;
  object = cObjectPtr();
}

void cGDPRHandlerBase::SerializeCustom(const Jy::ConfigNode&, cConfigSerializer*) {}
void cGDPRHandlerBase::ProvideInfoForURL(Jy::String&) {}

tClassRTI cGDPRAnalyticsHandler::s_ClassRTI("cGDPRAnalyticsHandler", &cGDPRAnalyticsHandler::InitClassRTI,
                                            &cGDPRAnalyticsHandler::CreateObject,
                                            &cGDPRAnalyticsHandler::DestroyObject);
void cGDPRAnalyticsHandler::InitClassRTI(cClassRTIBase* rti) { InitClass(rti, nullptr); }
void cGDPRAnalyticsHandler::InitClass(cClassRTIBase* rti, cGDPRAnalyticsHandler*) {
  // Registering the base as parent is what lets the serializer accept this class where
  // cGDPRHandlerBase is required.
  RTI_ADD_PARENT(rti, cGDPRHandlerBase);
}
cObjectPtr cGDPRAnalyticsHandler::CreateObject() {
  auto* handler = new cGDPRAnalyticsHandler();
  ++handler->referenceCount;
  return cObjectPtr(handler, &s_ClassRTI);
}
// Release goes through the base's reference count. Because the destructor is virtual, deleting
// through the base pointer still runs this class's destructor.
void cGDPRAnalyticsHandler::DestroyObject(cObjectPtr& object) { cGDPRHandlerBase::DestroyObject(object); }

void cGDPRAnalyticsHandler::ProvideInfoForURL(Jy::String&) {
  // Neither an advertising identifier nor a vendor identifier exists here.
}

void cZiDezozudGDPRHandler::LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  cGUIDefaultConfigLoader loader;
  Jy::Config* config = nullptr;
  // Returning before mHandlers is touched keeps the current handlers when the file is missing,
  // does not load, or yields no config.
  if (loader.TryLoadConfig(path, config, fileSystem) != cGUIConfigLoader::kLoaded || config == nullptr) {
    JY_LOG(log_app, Jy::logNotice, "Consent handlers of %n not loaded; the current ones stay", path);
    return;
  }
  // The list is cleared only once a new config is in hand, so a good file replaces the handlers
  // completely rather than adding to them.
  mHandlers.destroy();
  cConfigSerializer serializer;
  serializer.SetLoader(&loader);
  serializer.SetOutsideData(true);
  if (fileSystem != nullptr) serializer.SetFileSystem(fileSystem);
  for (const Jy::ConfigNode& node : config->nodes) {
    // Only a struct node can carry a class and its values; anything else is skipped silently.
    if (!node.value.isStruct()) continue;
    // The class is checked before anything is created.
    cObjectPtr object = serializer.CreateObject(node, &cGDPRHandlerBase::s_ClassRTI);
    // A null result means the node did not yield an accepted class, so that entry is skipped and
    // the rest are still built.
    if (object.IsNull()) continue;
    auto* handler = static_cast<cGDPRHandlerBase*>(object.mObject);
    mHandlers.add(Jy::SharedPointer<cGDPRHandlerBase>(handler));
    // The list holds it now; the creation's reference goes.
    object.Delete();
  }
  // Files are released only after every node has been built, because the serializer may still read
  // from them while creating objects.
  serializer.ReleaseFiles();
  loader.ReleaseConfig(*config);
}

void cZiDezozudGDPRHandler::ProvideInfoForURL(Jy::String& url) {
  for (std::int32_t i = 0; i < mHandlers.count; ++i) {
    // The shared pointer is copied into a local before the call, so the handler is held for the
    // whole time its method runs.
    const Jy::SharedPointer<cGDPRHandlerBase> held = mHandlers[i];
    held->ProvideInfoForURL(url);
  }
}

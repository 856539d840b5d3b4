/*
 * Defines the layer base class's run-time class records and its few concrete members. LayerName
 * goes through SetLayerName so its length is checked, while Priority is written straight into
 * mPriority. CreateLayersFrom reads a configuration file, and FromObject filters each root object:
 * an object that is not a layer is reported and deleted, and a layer is wrapped in a shared
 * pointer and appended.
 */
#include "gui/GUILayer.h"

#include "gui/ConfigSerializer.h"
#include "gui/GUILog.h"

namespace GUI {

RTI_DEFINE_ABSTRACT_CLASS(cGUILayer)

void cGUILayer::InitClass(cClassRTIBase* rti, cGUILayer*) {
  RTI_ADD_SETTER_PROPERTY(rti, cGUILayer, "LayerName", SetLayerName);
  RTI_ADD_PROPERTY(rti, cGUILayer, "Priority", mPriority);
}

RTI_DEFINE_ABSTRACT_CLASS(cGUIOrientedLayer)

void cGUIOrientedLayer::InitClass(cClassRTIBase* rti, cGUIOrientedLayer*) { RTI_ADD_PARENT(rti, cGUILayer); }

void cGUILayer::SerializeCustom(const Jy::ConfigNode&, cConfigSerializer*) {}

// The default handlers take no event, so input passes on to the next layer.
bool cGUILayer::OnButtonEvent(sButtonEventData&) { return false; }

bool cGUILayer::OnTouchEvent(sTouchEventData&) { return false; }

void cGUILayer::OnGestureEvent(sGestureData&) {}

void cGUILayer::SetLayerName(const Jy::PureString& name) {
  if (name.length > kNameCapacity) {
    JY_LOG(log_gui, Jy::logError, "layer name \"%n\" refused: longer than %n characters", name,
           kNameCapacity);
    return;
  }
  mLayerName.set(name);
}

cGUILayer* cGUILayer::FromObject(cObjectPtr object, cConfigSerializer& serializer,
                                 const Jy::PureString& key) {
  if (object.mObject == nullptr) return nullptr;
  if (!object.IsInstanceOf(&cGUILayer::s_ClassRTI)) {
    serializer.DataError(key, "the object is no cGUILayer");
    object.Delete();
    return nullptr;
  }
  // Run-time classes keep their RTI base at offset 0.
  return static_cast<cGUILayer*>(object.mObject);
}

void cGUILayer::CreateLayersFrom(const Jy::PureString& path, tGUILayerList& layers) {
  cConfigSerializer serializer;
  // A file the serializer cannot create adds no layers.
  if (!serializer.Create(path)) return;
  const Jy::DynamicArray<cObjectPtr>& created = serializer.GetRootObjects();
  for (std::int32_t i = 0; i < created.count; ++i) {
    if (cGUILayer* layer = FromObject(created[i], serializer, path))
      layers.add(Jy::SharedPointer<cGUILayer>(layer));
  }
}

}  // namespace GUI

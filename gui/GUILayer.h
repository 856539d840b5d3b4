#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"

namespace Jy {
class LoadRepository;
class UploadRepository;
}  // namespace Jy

class cGraphicsLib;

namespace GUI {

struct sButtonEventData;
struct sTouchEventData;
struct sGestureData;
class cGUILayer;

// The GUI root's lists of layers: each entry holds one reference.
using tGUILayerList = Jy::DynamicArray<Jy::SharedPointer<cGUILayer>>;

// One independently activated part of the interface (a screen collection,
// a menu layer, a popup, the HUD), held by the GUI root by counted
// reference. Layers are ordered by Priority: lower ones are processed and
// drawn first (underneath) and get input last.
//
// Data builds concrete layers by class name; their classes register with
// RTI_DECLARE_LAYER_CLASS / RTI_DEFINE_LAYER_CLASS, so that a layer defined
// as a named group is named after the group unless it sets "LayerName":
//
//   Layers = {
//     Popups = { Class = cMyPopupLayer  Priority = 20 }
//     Hud = { Class = cMyHudLayer  LayerName = "InGameGUI" }
//   }
class cGUILayer : public Jy::VSharedObject {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUILayer)

 public:
  static constexpr std::int32_t kNameCapacity = 64;

  cGUILayer() = default;
  cGUILayer(const cGUILayer&) = delete;
  cGUILayer& operator=(const cGUILayer&) = delete;
  ~cGUILayer() override = default;

  // Keys of the layer's configuration that name no property.
  virtual void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);
  // The layer's owner tells it to give everything back before it releases
  // it (the GUI root never does).
  virtual void Destroy() = 0;
  virtual void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) = 0;
  virtual void Upload(Jy::UploadRepository& repository) = 0;
  virtual void PostInitialize() = 0;
  virtual void Process(float dt) = 0;
  virtual void PreRender() {}
  virtual void Render() {}
  virtual bool IsActive() const = 0;
  // Whether the layer takes input at all this frame.
  virtual bool HandleInput() const = 0;
  // Each answers whether the layer took the event.
  virtual bool OnButtonEvent(sButtonEventData& event);
  virtual bool OnTouchEvent(sTouchEventData& event);
  virtual void OnGestureEvent(sGestureData& event);
  // The orientation protocol: told of a coming change, asked until ready,
  // made ready when time is up, then changed.
  virtual void PrepareForOrientationChange() = 0;
  virtual bool IsReadyForOrientationChange() const = 0;
  virtual void BeReadyForOrientationChangeNow() = 0;
  virtual void ChangeOrientation(std::int32_t orientation) = 0;
  virtual void OnResolutionChanged() = 0;

  // A name longer than kNameCapacity is refused (logged; the name stays):
  // a cut name could name another layer.
  void SetLayerName(const Jy::PureString& name);
  Jy::PureString GetLayerName() const { return mLayerName.view(); }
  std::int16_t GetPriority() const { return mPriority; }
  void SetPriority(std::int16_t priority) { mPriority = priority; }

  // Creates every top-level object of the configuration file (each must be a
  // layer) and appends them to the list in creation order, unsorted. The
  // file is the program's own data: a file or object that cannot be made is
  // a fatal stop naming it.
  static void CreateLayersFrom(const Jy::PureString& path, tGUILayerList& layers);
  // The layer of a handle the serializer made; a handle of another class is
  // reported as a data error at `key` and answers null.
  static cGUILayer* FromObject(cObjectPtr object, cConfigSerializer& serializer, const Jy::PureString& key);

  // RTI "Priority", stored directly.
  std::int16_t mPriority = 0;

 private:
  Jy::EmbeddedString<kNameCapacity> mLayerName;
};

// The class record of every concrete layer class: reading a layer from a
// named group first names the layer after the group, and keys that name no
// property go to the layer's own SerializeCustom.
template <class T>
class tGUILayerClassRTI : public tClassRTI {
 public:
  using tClassRTI::SerializeFrom;
  using tClassRTI::tClassRTI;

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                     cConfigSerializer* serializer) override {
    if (object.mObject != nullptr) {
      cGUILayer* layer = static_cast<T*>(object.mObject);
      if (node.name.length > cGUILayer::kNameCapacity) {
        RTIDataError(serializer, node.name, "a layer name is longer than 64 characters");
      } else {
        layer->SetLayerName(node.name);
      }
    }
    return tClassRTI::SerializeFrom(object, node.value, subPaths, serializer);
  }
  void SerializeCustom(cObjectPtr object, const Jy::ConfigNode& node,
                       cConfigSerializer* serializer) override {
    if (object.mObject != nullptr)
      static_cast<cGUILayer*>(static_cast<T*>(object.mObject))->SerializeCustom(node, serializer);
  }
};

// Registered, with no properties and no operations of its own, for data
// that names it; no layer class of the game derives from it.
class cGUIOrientedLayer : public cGUILayer {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIOrientedLayer)
};

}  // namespace GUI

// In the body and the source of a concrete layer class (its InitClass adds
// cGUILayer, or a layer class derived from it, as its parent).
#define RTI_DECLARE_LAYER_CLASS(T) RTI_DECLARE_CLASS_KIND(T, GUI::tGUILayerClassRTI<T>)
#define RTI_DEFINE_LAYER_CLASS(T) RTI_DEFINE_CLASS_KIND(T, GUI::tGUILayerClassRTI<T>)

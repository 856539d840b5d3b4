#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"

namespace Jy {
class ConfigNode;
class LoadRepository;
}  // namespace Jy
namespace GUI {
class cGUIComponentGroup;
class cGUIScreen;
class cGUITouchHandler;
struct sButtonEventData;
struct sGestureData;
struct sTouchEventData;
}  // namespace GUI

class cConfigSerializer;
class cGraphicsLib;
class cGUIJYMovie;
class cLOMScreenLayer;

// A screen layer's chrome and screen factory: it turns the screen entries of
// the layer's config into screens and owns what is drawn around them. The
// layer creates it from its "Handler" property, deletes it with itself and
// takes it through its life cycle; these base steps do nothing and take no
// event.
class cLOMScreenLayerHandler {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMScreenLayerHandler)

 public:
  cLOMScreenLayerHandler() = default;
  virtual ~cLOMScreenLayerHandler() = default;
  cLOMScreenLayerHandler(const cLOMScreenLayerHandler&) = delete;
  cLOMScreenLayerHandler& operator=(const cLOMScreenLayerHandler&) = delete;

  virtual void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
    (void)repository;
    (void)library;
  }
  virtual void PostInitialize() {}
  virtual void Activate(std::uint32_t flags) { (void)flags; }
  virtual void Deactivate(std::uint32_t flags) { (void)flags; }
  virtual void Deactivated() {}
  virtual void Destroy() {}
  virtual void Update(float dt) { (void)dt; }
  virtual bool OnButtonEvent(GUI::sButtonEventData& event) {
    (void)event;
    return false;
  }
  virtual bool OnTouchEvent(GUI::sTouchEventData& event) {
    (void)event;
    return false;
  }
  virtual void OnGestureEvent(GUI::sGestureData& gesture) { (void)gesture; }
  // The layer's background movie, again after every change of it.
  virtual void SetMovie(cGUIJYMovie* movie) { (void)movie; }
  // One screen of the layer's config (a structure node); the handler adds it
  // to the layer (cLOMScreenLayer::AddScreen).
  virtual void CreateScreen(const Jy::ConfigNode& node, cConfigSerializer* serializer) = 0;
  virtual void SetResolution() {}

  // The layer, with its chrome component group and touch handler.
  void SetLayer(cLOMScreenLayer* layer);
  cLOMScreenLayer* GetLayer() const { return mLayer; }

 protected:
  cLOMScreenLayer* mLayer = nullptr;
  GUI::cGUIComponentGroup* mComponents = nullptr;
  GUI::cGUITouchHandler* mTouch = nullptr;
};

#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/GUILayer.h"
#include "gui/GUIParamHolder.h"
#include "gui/font/GUITextCreator.h"
#include "gui/graphics/GraphicsLib.h"
#include "gui/input/GUIInput.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"

namespace GUI {

// The root of the retained-mode GUI (one instance, gGUI). It owns the
// game's parameter holder, every layer by counted reference, sorted by
// Priority, the list of the layers active at the end of the last frame, the
// input pump and the graphics library, and it runs the orientation-change
// protocol that lets every active layer prepare for a rotation of the
// interface before it happens.
//
//     GUI::gGUI.Initialize(new cLOMGUIParamHolder);   // loads the init config and its layers
//     GUI::gGUI.AddGUILayer(layer);                   // a menu host's layers
//     GUI::gGUI.Process(dt);                          // every pass of the frame
//     GUI::gGUI.PreRender();                          // once per frame
//
// Per frame the active list is walked from the first layer (lowest
// Priority, drawn underneath) to the last; button events go from the last
// down and stop at the first layer that takes them. Main thread only.
class cGUI {
 public:
  using OrientationChangedHook = void (*)(std::int32_t orientation);
  // Seconds the layers have to get ready for a rotation the system does not
  // do itself.
  static constexpr float kOrientationChangeTime = 1.0f;

  cGUI();
  ~cGUI();
  cGUI(const cGUI&) = delete;
  cGUI& operator=(const cGUI&) = delete;

  // Takes ownership of the holder (a root initialised before is destroyed
  // first), then builds the GUI: the input pump, the orientation, the init
  // configuration with its graphics and layers. A null holder is the fatal
  // stop; a named init configuration that is missing is logged and the GUI
  // starts without it; one that cannot be read or parsed is the fatal stop
  // naming it.
  void Initialize(cGUIParamHolder* holder);
  // Releases every layer and graphic and destroys the holder (after its
  // PreDestroy); the root is uninitialised again.
  void Destroy();

  // One pass of the frame: orientation detection, every active layer's
  // Process, the input pump, the rebuild of the active list and the
  // orientation-change completion. Nothing before Initialize.
  void Process(float dt);
  // Every active layer's PreRender, in list order.
  void PreRender();
  // Every layer's (active or not), then the holder's scale.
  void OnResolutionChanged();

  // Appends the layer (a reference) and sorts the list by Priority; layers
  // of equal Priority keep the order they were added in. It joins the
  // active list at the next rebuild. Null is ignored.
  void AddGUILayer(cGUILayer* layer);
  // Removes that layer from the list, and from the active list unless
  // Process is running (the active list is rebuilt at its end). Null is
  // ignored.
  void RemoveGUILayer(cGUILayer* layer);
  // The same for the first layer of that name.
  void RemoveGUILayer(const Jy::PureString& name);
  // Index in the layer list of the first layer of exactly that name, or -1.
  std::int32_t FindGUILayer(const Jy::PureString& name) const;
  Jy::SharedPointer<cGUILayer> GetGUILayerByName(const Jy::PureString& name) const;

  void SetControllerDeviceIndex(std::int32_t index) { mInput.SetControllerDeviceIndex(index); }
  // The controller type telemetry reports with a game's end.
  Jy::String GetControllerDeviceTypeName() const;

  // Draws every active layer that offers the RTI interface with its
  // Render(flags), in list order.
  template <class Interface>
  void RenderSpecific(std::int32_t flags) {
    for (std::int32_t i = 0; i < mActive.count; ++i) {
      cGUILayer* layer = mActive[i].get();
      const cObjectPtr found = cObjectPtr(layer, layer->GetClass()).GetInterface(&Interface::s_ClassRTI);
      if (found.mObject != nullptr) static_cast<Interface*>(found.mObject)->Render(flags);
    }
  }

  // Raised when an orientation change completes, before the layers change
  // (the game raises its orientation event there).
  void SetOrientationChangedHook(OrientationChangedHook hook) { mOrientationChangedHook = hook; }

  cGUIParamHolder* GetParamHolder() const { return mParamHolder; }
  cGraphicsLib& GetGraphicsLib() { return mGraphicsLib; }
  cGUIInput& GetInput() { return mInput; }
  // The one text creator of the GUI; its Japanese line-breaking flag is set
  // at start-up and survives Destroy.
  cGUITextCreator& GetTextCreator() { return mTextCreator; }
  // Changes only when a change completes. 0 and 2 are landscape.
  std::int32_t GetOrientation() const { return mOrientation; }
  bool IsLandscape() const { return mOrientation == 0 || mOrientation == 2; }
  bool IsChangingOrientation() const { return mOrientationChangePending; }
  // The time the passes of this frame processed: movies advance by it
  // while they are drawn.
  float GetFrameTime() const { return mFrameTime; }
  bool IsInitialized() const { return mInitialized; }
  bool FreesTexturesFromMainMemory() const { return mFreesTextures; }
  const tGUILayerList& GetLayers() const { return mLayers; }
  const tGUILayerList& GetActiveLayers() const { return mActive; }

 private:
  void LoadInitConfig(Jy::Config& config, Jy::String& name);
  void CreateInitLayers(Jy::Config& config, const Jy::PureString& name);
  void CompleteOrientationChange(float dt);
  void RebuildActiveList();

  tGUILayerList mLayers;
  tGUILayerList mActive;
  cGUIInput mInput;
  cGUIParamHolder* mParamHolder = nullptr;
  bool mInProcess = false;
  float mOrientationCountdown = 0.0f;
  bool mFreesTextures = false;
  bool mOrientationChangePending = false;
  bool mInitialized = false;
  float mFrameTime = 0.0f;
  // PreRender ran since the last Process: the next Process starts a frame.
  bool mFrameDrawn = true;
  std::int32_t mOrientation = 0;
  OrientationChangedHook mOrientationChangedHook = nullptr;
  cGUITextCreator mTextCreator;
  cGraphicsLib mGraphicsLib;
};

extern cGUI gGUI;

}  // namespace GUI

#include "app/flow/GuiViewer.h"

#include "gui/GUI.h"
#include "jy/render/BitmapRepository.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/layers/BasicGUILayer.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"

void GuiViewerObject::postInitialize() {
  // The layers' classes are found by name only.
  EnsureMenuLayerClassesLinked();
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder == nullptr) return;
  Jy::String path;
  path.format("%n%n", holder->GetConfigPath(), Jy::PureString(mName.c_str()));
  GUI::cGUILayer::CreateLayersFrom(path, mLayers);
  cGraphicsLib& library = GUI::gGUI.GetGraphicsLib();
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : mLayers)
    layer->Initialize(holder->GetLoadRepository(), &library);
  library.Initialize(false);
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : mLayers) layer->Upload(holder->GetUploadRepository());
  library.Upload(holder->GetUploadRepository());
  library.Upload();
  library.PostInitialize();
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : mLayers) {
    layer->PostInitialize();
    GUI::gGUI.AddGUILayer(layer.get());
    if (layer->GetClass()->IsInstanceOf(&cBasicGUILayer::s_ClassRTI))
      static_cast<cBasicGUILayer*>(layer.get())->Activate(0);
  }
}

void GuiViewerObject::removeFrom() {
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : mLayers) {
    GUI::gGUI.RemoveGUILayer(layer.get());
    layer->Destroy();
  }
  mLayers.removeAll();
}

void GuiViewerObject::process(float dt) { GUI::gGUI.Process(dt); }

void GuiViewerObject::prerender() { GUI::gGUI.PreRender(); }

void GuiViewerObject::onResolutionChanged() { GUI::gGUI.OnResolutionChanged(); }

void GuiViewerObject::render() {
  clearMainFrameBuffer(kClearColour);
  GUI::gGUI.RenderSpecific<cLOMGUIFlaggedRenderableLayerInterface>(kRenderFlags);
  displayManager.calculatePostEffect();
}

#include "app/flow/GuiViewer.h"

#include "gui/GUI.h"
#include "jy/render/BitmapRepository.h"
#include "menu/LOMRenderFlags.h"
#include "menu/layers/BasicGUILayer.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/BookScreen.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"

void GuiViewerObject::postInitialize() {
  // The layers' classes are found by name only.
  EnsureMenuLayerClassesLinked();
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder == nullptr) return;
  // Everything at once on the main thread: the viewer has no loading state.
  mHost.CreateFrom(Jy::PureString(mName.c_str()));
  mHost.addTo(holder->GetLoadRepository());
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  mHost.initialize(holder->GetUploadRepository());
  mHost.upload();
  mHost.postInitialize();
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : mHost.GetLayers()) {
    if (layer->GetClass()->IsInstanceOf(&cBasicGUILayer::s_ClassRTI))
      static_cast<cBasicGUILayer*>(layer.get())->Activate(0);
    // A menu screen layer opens the how-to-play book, filled as the menus
    // open it, where it has one; else its first screen. (Popup layers wait
    // for their boxes.)
    if (layer->GetClass()->IsInstanceOf(&cLOMScreenLayer::s_ClassRTI) && !layer->IsActive()) {
      auto* screens = static_cast<cLOMScreenLayer*>(layer.get());
      mScreenLayers = true;
      if (!cBookScreen::ShowHowToPlay(*screens) && screens->mScreens.count > 0)
        screens->Activate(screens->mScreens[0]->GetName(), 0);
    }
  }
}

void GuiViewerObject::removeFrom() {
  mHost.removeFrom();
  mHost.destroy();
}

void GuiViewerObject::process(float dt) { mHost.process(dt); }

void GuiViewerObject::prerender() { mHost.prerender(); }

void GuiViewerObject::onResolutionChanged() { mHost.OnResolutionChanged(); }

void GuiViewerObject::render() {
  clearMainFrameBuffer(kClearColour);
  // Screen layers draw their screens into the host's scene.
  if (mScreenLayers) mHost.RenderSceneToPrimary();
  mHost.RenderFlaggedRenderables(kRenderFlags);
  mHost.FinishPrimaryRender(kRenderFlags);
  // Message boxes go over the finished picture.
  mHost.RenderFlaggedRenderables(LOMRenderFlags::kAfterPostEffect);
}

/*
 * Each step walks the list in order and pairs the layers with the GUI root's one graphics library:
 * the library initializes after the layers, uploads after them, and post-initializes before them.
 */
#include "menu/LOMLayerList.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"

namespace LOMLayerList {

void AppendFromConfig(const Jy::PureString& name, GUI::tGUILayerList& layers, bool logMissing) {
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder == nullptr) return;
  Jy::String path;
  // %n%n joins the holder's config path and the name, e.g. "gui_cfg.jyp|" and "main_menu.cfg" give
  // "gui_cfg.jyp|main_menu.cfg".
  path.format("%n%n", holder->GetConfigPath(), name);
  // A missing file system counts as a missing file.
  if (Jy::fileSystem == nullptr || !Jy::fileSystem->exists(path)) {
    if (logMissing)
      JY_LOG(log_gui_config, Jy::logError, "%n does not exist: the menu has no layers from it", path);
    return;
  }
  GUI::cGUILayer::CreateLayersFrom(path, layers);
}

void Load(GUI::tGUILayerList& layers, Jy::LoadRepository& repository) {
  cGraphicsLib& library = GUI::gGUI.GetGraphicsLib();
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : layers) layer->Initialize(repository, &library);
  library.Initialize(false);
}

void Upload(GUI::tGUILayerList& layers, Jy::UploadRepository& repository) {
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : layers) layer->Upload(repository);
  GUI::gGUI.GetGraphicsLib().Upload(repository);
}

void Post(GUI::tGUILayerList& layers) {
  GUI::gGUI.GetGraphicsLib().PostInitialize();
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : layers) {
    layer->PostInitialize();
    GUI::gGUI.AddGUILayer(layer.get());
  }
}

void Destroy(GUI::tGUILayerList& layers) {
  // Each layer leaves the root before it is destroyed, so the root never holds a destroyed layer;
  // removeAll then drops the list's references.
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : layers) {
    GUI::gGUI.RemoveGUILayer(layer.get());
    layer->Destroy();
  }
  layers.removeAll();
}

}  // namespace LOMLayerList

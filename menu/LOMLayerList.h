#pragma once

#include <cstdint>

#include "gui/GUILayer.h"
#include "jy/core/String.h"

namespace Jy {
class LoadRepository;
class UploadRepository;
}  // namespace Jy

// The resource life cycle that a menu host and the default layers holder take
// their layers through, with the GUI root's graphics library: load, upload,
// post and join the root, leave the root and destroy.
namespace LOMLayerList {

// Appends the layers of the GUI config file "<config path><name>"; a file
// that does not exist adds none (logged when `logMissing`).
void AppendFromConfig(const Jy::PureString& name, GUI::tGUILayerList& layers, bool logMissing);
// Every layer's Initialize with the root's graphics library, then the
// library's Initialize(false). Loader thread.
void Load(GUI::tGUILayerList& layers, Jy::LoadRepository& repository);
// Every layer's Upload, then the library's.
void Upload(GUI::tGUILayerList& layers, Jy::UploadRepository& repository);
// The library's PostInitialize; then each layer's PostInitialize and at once
// its joining the GUI root (which keeps its list sorted by priority). Main
// thread.
void Post(GUI::tGUILayerList& layers);
// Each layer leaves the GUI root and is destroyed; the references go.
void Destroy(GUI::tGUILayerList& layers);

}  // namespace LOMLayerList

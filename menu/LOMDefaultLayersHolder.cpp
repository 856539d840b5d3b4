/*
 * Passes mLayers to LOMLayerList at each life-cycle stage (load, upload, post, destroy) and tracks
 * whether the layers are posted; FindLayer searches that same list.
 */
#include "menu/LOMDefaultLayersHolder.h"

#include "menu/LOMLayerList.h"

void cLOMDefaultLayersHolder::addTo(Jy::LoadRepository& repository) {
  // Not every game has default layers: a missing file is no error.
  LOMLayerList::AppendFromConfig(Jy::PureString(kConfigName), mLayers, false);
  LOMLayerList::Load(mLayers, repository);
}

void cLOMDefaultLayersHolder::initialize(Jy::UploadRepository& repository) {
  LOMLayerList::Upload(mLayers, repository);
}

void cLOMDefaultLayersHolder::postInitialize() {
  LOMLayerList::Post(mLayers);
  mPosted = true;
}

void cLOMDefaultLayersHolder::destroy() {
  LOMLayerList::Destroy(mLayers);
  mPosted = false;
}

Jy::SharedPointer<GUI::cGUILayer> cLOMDefaultLayersHolder::FindLayer(const cClassRTIBase* cls) const {
  for (const Jy::SharedPointer<GUI::cGUILayer>& layer : mLayers) {
    // IsInstanceOf also matches derived classes, so when several layers match, list order decides.
    if (layer->GetClass()->IsInstanceOf(cls)) return layer;
  }
  return Jy::SharedPointer<GUI::cGUILayer>();
}

/*
 * Finds the skin interface on the GUI root's layer named "Skin" through the RTI interface query;
 * no such layer, or one lacking the interface, yields null.
 */
#include "menu/LOMSkinLayerInterface.h"

#include "gui/GUI.h"

RTI_DEFINE_ABSTRACT_CLASS(cLOMSkinLayerInterface)
void cLOMSkinLayerInterface::InitClass(cClassRTIBase*, cLOMSkinLayerInterface*) {}

cLOMSkinLayerInterface* cLOMSkinLayerInterface::Find() {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName("Skin");
  if (layer.get() == nullptr) return nullptr;
  const cObjectPtr found = cObjectPtr(layer.get(), layer->GetClass()).GetInterface(&s_ClassRTI);
  return static_cast<cLOMSkinLayerInterface*>(found.mObject);
}

/*
 * Resolves a named GUI-root layer to its info-pane interface through the class RTI.
 */
#include "menu/LOMInfoPaneInterface.h"

#include "gui/GUI.h"

RTI_DEFINE_ABSTRACT_CLASS(cLOMInfoPaneInterface)
void cLOMInfoPaneInterface::InitClass(cClassRTIBase*, cLOMInfoPaneInterface*) {}

cLOMInfoPaneInterface* cLOMInfoPaneInterface::Find(const Jy::PureString& layerName) {
  const Jy::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(layerName);
  if (layer.get() == nullptr) return nullptr;
  // GetInterface leaves mObject null when the layer's class lacks the interface, so Find then
  // returns null as well.
  const cObjectPtr found = cObjectPtr(layer.get(), layer->GetClass()).GetInterface(&s_ClassRTI);
  return static_cast<cLOMInfoPaneInterface*>(found.mObject);
}

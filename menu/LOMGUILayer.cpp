/*
 * Registers cLOMGUILayer as a child of cGUILayer that offers cLOMGUILayerInterface, which
 * OwnerInterfaceOf resolves to the layer's embedded mOwnerInterface.
 */
#include "menu/LOMGUILayer.h"

RTI_DEFINE_ABSTRACT_CLASS(cLOMGUILayer)
void cLOMGUILayer::InitClass(cClassRTIBase* rti, cLOMGUILayer*) {
  RTI_ADD_PARENT(rti, GUI::cGUILayer);
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMGUILayerInterface::s_ClassRTI, &OwnerInterfaceOf),
                    false);
}

cLOMGUILayer::cLOMGUILayer() : mOwnerInterface(this) {}

cLOMGUILayer::cLOMGUILayer(const Jy::PureString& name) : mOwnerInterface(this) { SetLayerName(name); }

cObjectPtr cLOMGUILayer::OwnerInterfaceOf(cObjectPtr object) {
  // A null object yields an empty pointer; any other object is taken to be a cLOMGUILayer.
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMGUILayerInterface* view = &static_cast<cLOMGUILayer*>(object.mObject)->mOwnerInterface;
  return cObjectPtr(view, &cLOMGUILayerInterface::s_ClassRTI);
}

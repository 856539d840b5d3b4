/*
 * Registers the interface's RTI class with cLOMGUILayerInterface as its parent.
 */
#include "menu/LOMScreenLayerInterface.h"

RTI_DEFINE_CLASS(cLOMScreenLayerInterface)
void cLOMScreenLayerInterface::InitClass(cClassRTIBase* rti, cLOMScreenLayerInterface*) {
  RTI_ADD_PARENT(rti, cLOMGUILayerInterface);
}

/*
 * Registers the abstract layer interface class with RTI, with no parents.
 */
#include "menu/LOMGUILayerInterface.h"

RTI_DEFINE_ABSTRACT_CLASS(cLOMGUILayerInterface)
void cLOMGUILayerInterface::InitClass(cClassRTIBase*, cLOMGUILayerInterface*) {}

/*
 * Registers the abstract flagged-render interface class with RTI, adding no parents or interfaces.
 */
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"

RTI_DEFINE_ABSTRACT_CLASS(cLOMGUIFlaggedRenderableLayerInterface)
void cLOMGUIFlaggedRenderableLayerInterface::InitClass(cClassRTIBase*,
                                                       cLOMGUIFlaggedRenderableLayerInterface*) {}

/*
 * Defines the render forwarding of the layer target views and registers each of the four view
 * classes with the RTI system; none of them adds parents or interfaces.
 */
#include "menu/LOMDisplayTargetInterfaces.h"

#include "gui/GUILayer.h"

void EnsureDisplayTargetInterfacesLinked() {}

void cLOMLayerTargetView::Render() {
  // A view whose layer was never set, or was set back to null, draws nothing.
  if (mLayer != nullptr) mLayer->Render();
}

RTI_DEFINE_CLASS(cLOMMenuRenderableLayerInterface)
void cLOMMenuRenderableLayerInterface::InitClass(cClassRTIBase*, cLOMMenuRenderableLayerInterface*) {}

RTI_DEFINE_CLASS(cLOMCTRUpperScreenRenderableLayerInterface)
void cLOMCTRUpperScreenRenderableLayerInterface::InitClass(cClassRTIBase*,
                                                           cLOMCTRUpperScreenRenderableLayerInterface*) {}

RTI_DEFINE_CLASS(cLOMDRCOnlyRenderableLayerInterface)
void cLOMDRCOnlyRenderableLayerInterface::InitClass(cClassRTIBase*, cLOMDRCOnlyRenderableLayerInterface*) {}

RTI_DEFINE_CLASS(cLOMGUIDRCOnlyRenderableLayerInterface)
void cLOMGUIDRCOnlyRenderableLayerInterface::InitClass(cClassRTIBase*,
                                                       cLOMGUIDRCOnlyRenderableLayerInterface*) {}

#include "menu/layers/LOMScreenLayerHandler.h"

#include "menu/layers/LOMScreenLayer.h"

RTI_DEFINE_ABSTRACT_CLASS(cLOMScreenLayerHandler)
void cLOMScreenLayerHandler::InitClass(cClassRTIBase*, cLOMScreenLayerHandler*) {}

void cLOMScreenLayerHandler::SetLayer(cLOMScreenLayer* layer) {
  mLayer = layer;
  mComponents = layer != nullptr ? &layer->GetComponentGroup() : nullptr;
  mTouch = layer != nullptr ? &layer->GetTouchHandler() : nullptr;
}

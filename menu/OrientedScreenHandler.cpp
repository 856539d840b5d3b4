/*
 * Registers the handler's type as a GUI screen handler and, on an orientation change, rebinds its
 * nodes, then gives the screen's current movie to each basic component that handles movie changes
 * itself.
 */
#include "menu/OrientedScreenHandler.h"

#include "gui/components/BasicGUIComponent.h"

RTI_DEFINE_CLASS(cOrientedScreenHandler)
void cOrientedScreenHandler::InitClass(cClassRTIBase* rti, cOrientedScreenHandler*) {
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
}

void cOrientedScreenHandler::OnOrientationChanged(std::int32_t) {
  SetupNodes();
  // Nodes are rebound even when there are no components or no screen.
  if (mComponents == nullptr || mScreen == nullptr) return;
  for (std::int32_t i = 0; i < mComponents->GetCount(); ++i) {
    GUI::cGUIComponent* component = mComponents->GetComponentByIndex(i);
    if (component == nullptr || !component->GetClass()->IsInstanceOf(&cBasicGUIComponent::s_ClassRTI))
      continue;
    auto* basic = static_cast<cBasicGUIComponent*>(component);
    if (basic->AutoHandleMovieChange()) basic->SetMovie(mScreen->GetMovie());
  }
}

std::int32_t cOrientedScreenHandler::GetOrientation() const {
  return mCollection != nullptr ? mCollection->GetOrientation() : 0;
}

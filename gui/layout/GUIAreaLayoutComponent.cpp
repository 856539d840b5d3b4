/*
 * Glues a layout container to a rectangle area node: the component owns the container, and
 * activating it measures the container against the area's size and then places it from the area's
 * corner. UpdateLayout does both steps and needs a container and an area node on the owner before
 * it does either.
 */
#include "gui/layout/GUIAreaLayoutComponent.h"

#include "gui/GUILog.h"
#include "gui/movie/GUIJYSurfaceNodes.h"

RTI_DEFINE_CLASS(cGUIAreaLayoutComponent)

void cGUIAreaLayoutComponent::InitClass(cClassRTIBase* rti, cGUIAreaLayoutComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cGUIAreaLayoutComponent, "Layout", SetLayout, GetLayout);
}

cGUIAreaLayoutComponent::cGUIAreaLayoutComponent(GUI::cGUIComponentGroup* group,
                                                 const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                 const Jy::PureString& path, std::int32_t id,
                                                 GUI::cGUILayoutContainer* container)
    : cBasicGUIComponent(group, movie, path, id), mContainer(container) {}

// The container is owned here, whether it came through the constructor or through SetLayout.
cGUIAreaLayoutComponent::~cGUIAreaLayoutComponent() { delete mContainer; }

void cGUIAreaLayoutComponent::SetLayout(GUI::cGUILayoutContainer* container) {
  // Setting the same pointer again must return early, or the container being kept would be
  // deleted.
  if (container == mContainer) return;
  delete mContainer;
  mContainer = container;
}

void cGUIAreaLayoutComponent::Activate() {
  SetFlags(kFlagActive);
  UpdateLayout();
}

bool cGUIAreaLayoutComponent::UpdateLayout() {
  const cGUIJYRectangleAreaNode* area = mOwner.AsArea();
  if (mContainer == nullptr || area == nullptr) {
    JY_LOG(log_gui, Jy::logError, "an area layout needs %n before it is laid out",
           Jy::PureString(mContainer == nullptr ? "its container" : "a rectangle area node"));
    return false;
  }
  const float w = area->GetWidth();
  const float h = area->GetHeight();
  GUI::sGUILayoutMeasureParam spec;
  // Area units become hundredths: an area 4.0 wide allows at most 400 across, and the corner set
  // below sits at -200.
  spec.x = {GUI::sGUILayoutMeasureParam::kAtMost, static_cast<std::int32_t>(w * 100.0f)};
  spec.y = {GUI::sGUILayoutMeasureParam::kAtMost, static_cast<std::int32_t>(h * 100.0f)};
  if (!mContainer->OnMeasure(spec)) return false;
  GUI::sGUILayoutRefPosition position;
  position.x = static_cast<std::int32_t>(-w * 50.0f);
  position.y = static_cast<std::int32_t>(-h * 50.0f);
  position.reference = area->GetRectangle();
  // The container is placed into the whole area it was allowed, not into the size it measured.
  const GUI::sGUILayoutSize size{spec.x.size, spec.y.size};
  return mContainer->OnLayout(position, size);
}

#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/layout/GUILayout.h"

// Runs a layout container over a rectangle area of a movie. The layout
// works in hundredths of a movie unit, with the origin at the area's
// top-left corner relative to its centre.
class cGUIAreaLayoutComponent : public cBasicGUIComponent {
  RTI_DECLARE_CLASS(cGUIAreaLayoutComponent)

 public:
  // Made by class name: no container until "Layout" gives one.
  cGUIAreaLayoutComponent() = default;
  // Takes the container over.
  cGUIAreaLayoutComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                          const Jy::PureString& path, std::int32_t id, GUI::cGUILayoutContainer* container);
  ~cGUIAreaLayoutComponent() override;

  void Activate() override;
  void Deactivate() override {}
  void Deactivated() override {}
  void SetupNodes() override {}

  // The component's node becomes the owner's.
  void SetArea(const cGUIJYMovieNodeOwner& area) { mOwner = area; }
  // Measures and places the container in the area; false when there is
  // no container or area, or the container refused.
  bool UpdateLayout();

  // Takes the container over (the previous one is deleted).
  void SetLayout(GUI::cGUILayoutContainer* container);
  GUI::cGUILayoutContainer* GetLayout() const { return mContainer; }

 private:
  GUI::cGUILayoutContainer* mContainer = nullptr;
};

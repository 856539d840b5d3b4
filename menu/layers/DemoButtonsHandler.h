#pragma once

#include <cstdint>

#include "gui/layout/GUILayout.h"
#include "gui/screens/GUINavigationLayout.h"
#include "menu/layers/BasicGUILayer.h"

class cButtonSetButton;

// Links the demo handler's registration (see EnsureMenuLayerClassesLinked).
void EnsureDemoButtonsHandlerLinked();

// The GUI viewer's demo: eight menu buttons ("Root.Button1" … "Root.Button8"
// of the layer's movie, ids 0 to 7, each 0.05 s later than the last) laid
// out in a column, captioned "Button 1" … "Button 8", linked top to bottom
// for the arrow keys. Every component event is logged as
// "gui demo: event E component C".
class cDemoButtonsHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(cDemoButtonsHandler)

 public:
  static constexpr std::int32_t kButtons = 8;
  static constexpr float kDelayStep = 0.05f;
  // The column's height in layout units: the camera's 8 units.
  static constexpr std::int32_t kColumnHeight = 800;
  // Between neighbours, in layout units.
  static constexpr std::int8_t kPadding = 20;

  cDemoButtonsHandler() = default;

  void CreateComponents(GUI::cGUIComponentGroup& group, Jy::SharedPointer<cGUIJYMovie> movie) override;
  void StartActivation() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  void Deactivated() override;

  cButtonSetButton* GetButton(std::int32_t index) const {
    return index >= 0 && index < kButtons ? mButtons[index] : nullptr;
  }
  GUI::cGUINavigationLayout& GetNavigation() { return mNavigation; }

 private:
  cButtonSetButton* mButtons[kButtons] = {};
  GUI::cGUILayoutLinear mColumn;
  GUI::cGUINavigationLayout mNavigation;
};

#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/SQVM.h"
#include "gui/layout/GUILayout.h"
#include "gui/screens/GUINavigationLayout.h"
#include "menu/layers/BasicGUILayer.h"

class cMenuButtonComponent;
class cMETROButtonComponent;
class cMETROBackButton;
class cSimpleGUIButtonComponent;
class cMenuSetSwitchComponent;
class cGUIShortcutButton;
class cGUIJYPlaneButton;

// Links the handler's registration (see EnsureMenuLayerClassesLinked).
void EnsureDemoMenuWidgetsHandlerLinked();

// The GUI viewer's widgets demo on "gui_menu_widgets.cfg": five menu
// buttons in a column on the left whose captions and enabled states come
// from the script snippets of "gui_demo_widgets_scripts.cfg" ("MenuButton1"
// … "MenuButton5", each run with its button as "this"), the flat, back and
// simple buttons in a row at the top right, the two-sided switch below
// them (stepped by left and right), a plane button on a model, and a row of
// three shortcut prompts with pad-button icons at the bottom, laid out by
// a linear layout. Up and down move the focus through the menu buttons,
// the switch and the flat button. Every component event is logged as
// "gui widgets demo: event E component C".
class cDemoMenuWidgetsHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(cDemoMenuWidgetsHandler)

 public:
  static constexpr std::int32_t kMenuButtons = 5;
  static constexpr std::int32_t kPrompts = 3;
  static constexpr std::int32_t kFirstPromptId = 20;
  static constexpr std::int32_t kPlaneButtonId = 30;
  static constexpr float kDelayStep = 0.05f;
  // The widgets are drawn at half their model's size.
  static constexpr float kScale = 0.5f;
  // Where the column of menu buttons and the prompt row start.
  static constexpr float kColumnX = -2.6f;
  static constexpr float kColumnTop = 3.2f;
  static constexpr float kColumnStep = 1.2f;
  static constexpr float kRowY = -3.3f;
  static constexpr std::int32_t kRowLeft = -380;
  static constexpr std::int32_t kRowWidth = 760;
  static constexpr std::int8_t kRowPadding = 20;
  static constexpr float kSwitchX = 1.2f;
  static constexpr float kSwitchY = 1.4f;
  static constexpr float kPlaneX = 1.2f;
  static constexpr float kPlaneY = -1.0f;

  cDemoMenuWidgetsHandler() = default;
  ~cDemoMenuWidgetsHandler() override;

  void CreateComponents(GUI::cGUIComponentGroup& group, Jy::SharedPointer<cGUIJYMovie> movie) override;
  void AddTouchableComponents(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touch) override;
  void Activate() override;
  void StartActivation() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  void Deactivated() override;

  cMenuButtonComponent* GetMenuButton(std::int32_t index) const {
    return index >= 0 && index < kMenuButtons ? mMenuButtons[index] : nullptr;
  }
  cMenuSetSwitchComponent* GetSwitch() const { return mSwitch; }
  cGUIShortcutButton* GetPrompt(std::int32_t index) const {
    return index >= 0 && index < kPrompts ? mPrompts[index] : nullptr;
  }
  cGUIJYPlaneButton* GetPlaneButton() const { return mPlaneButton; }

 private:
  // Runs each button's snippet with the button as "this"; a missing file
  // or snippet leaves the button as it is, a failing one is logged.
  void RunScripts();

  cMenuButtonComponent* mMenuButtons[kMenuButtons] = {};
  cSQRef mSelf[kMenuButtons];
  cMETROButtonComponent* mMetro = nullptr;
  cMETROBackButton* mBack = nullptr;
  cSimpleGUIButtonComponent* mSimple = nullptr;
  cMenuSetSwitchComponent* mSwitch = nullptr;
  cGUIShortcutButton* mPrompts[kPrompts] = {};
  cGUIJYPlaneButton* mPlaneButton = nullptr;
  cGUIJYTexture mPadIcon;
  GUI::cGUILayoutLinear mRow;
  GUI::cGUINavigationLayout mNavigation;
};

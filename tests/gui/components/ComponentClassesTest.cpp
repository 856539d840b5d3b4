// The class records of the scrolling and switching components: which can
// be made by name, their parents, the touch-handler interface that hands
// out the touch member, and the area layout's "Layout".

#include <gtest/gtest.h>

#include "gui/components/DialSwitch.h"
#include "gui/components/ListBox.h"
#include "gui/components/OnScreenStick.h"
#include "gui/components/ScrollBar.h"
#include "gui/components/ScrollableText.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "jy/core/TypeInfo.h"

namespace {

struct Record {
  const char* name;
  const char* parent;
  bool abstract;
  bool touchInterface;
};

TEST(ComponentClasses, AreRegisteredWithTheirParentsAndInterfaces) {
  Jy::TypeInfo::update();
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  registry->Initialize();
  const Record records[] = {
      {"cGUIListBox", "cBasicNavComponent", false, true},
      {"cGUIScrollBar", "cBasicGUIComponent", false, true},
      {"cGUIAnimatedScrollBar", "cGUIScrollBar", false, true},
      {"cScrollableTextComponent", "cBasicGUIComponent", false, true},
      {"cDialSwitchBaseComponent", "cBasicGUIComponent", true, true},
      {"cDialSwitchComponent", "cDialSwitchBaseComponent", true, true},
      {"cLinearSwitchBaseComponent", "cDialSwitchBaseComponent", true, true},
      {"cGUIAreaLayoutComponent", "cBasicGUIComponent", false, false},
      {"cOnScreenStickBaseComponent", "cBasicGUIComponent", true, true},
  };
  for (const Record& r : records) {
    cClassRTIBase* cls = registry->GetClass(Jy::PureString(r.name));
    ASSERT_NE(cls, nullptr) << r.name;
    EXPECT_EQ(cls->IsAbstract(), r.abstract) << r.name;
    // Abstract records keep no ancestors: their concrete subclasses take
    // the parent's and the interface through them.
    if (r.abstract) continue;
    EXPECT_TRUE(cls->IsInstanceOf(registry->GetClass(Jy::PureString(r.parent)))) << r.name;
    EXPECT_EQ(cls->FindInterfaceDefinition(&GUI::cGUITouchInputHandler::s_ClassRTI) != nullptr,
              r.touchInterface)
        << r.name;
    cObjectPtr made = cls->CreateObject();
    ASSERT_NE(made.mObject, nullptr) << r.name;
    if (r.touchInterface) {
      // The interface is the touch member, not the component itself.
      const cObjectPtr touch = cls->GetInterface(made, &GUI::cGUITouchInputHandler::s_ClassRTI);
      EXPECT_NE(touch.mObject, nullptr) << r.name;
      EXPECT_NE(touch.mObject, made.mObject) << r.name;
    }
    cls->DestroyObject(made);
  }
  const cClassRTIBase& area = cGUIAreaLayoutComponent::s_ClassRTI;
  EXPECT_GE(area.FindProperty(Jy::PureString("Layout")), 0);
}

}  // namespace

#pragma once

#include "gui/ClassRTI.h"
#include "gui/input/GUITouchInputHandler.h"

namespace GUI::detail {

// The touch-handler interface of a component class T is its touch member
// (T::GetTouchMember), not the component itself: the class records hand
// scripts and screens the member that the dispatcher registers.
template <class T>
cObjectPtr TouchMemberOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  GUI::cGUITouchInputHandler* member = &static_cast<T*>(object.mObject)->GetTouchMember();
  return cObjectPtr(member, &GUI::cGUITouchInputHandler::s_ClassRTI);
}

template <class T>
void AddTouchMemberInterface(cClassRTIBase* rti) {
  rti->AddInterface(new cInterfaceDefinitionBase(&GUI::cGUITouchInputHandler::s_ClassRTI, &TouchMemberOf<T>),
                    false);
}

}  // namespace GUI::detail

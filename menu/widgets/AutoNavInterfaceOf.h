#pragma once

#include "gui/ClassRTI.h"
#include "menu/LOMAutoNavInterface.h"

// The navigation interface a widget C declares in its InitClass: its
// GetAutoNav() member seen as a cLOMAutoNavInterfaceBase.
template <class C>
cObjectPtr AutoNavInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMAutoNavInterfaceBase* nav = &static_cast<C*>(object.mObject)->GetAutoNav();
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

template <class C>
cInterfaceDefinitionBase* AutoNavInterfaceDefinition() {
  return new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavInterfaceOf<C>);
}

#pragma once

#include "gui/ClassRTI.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/scene/Scene.h"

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

// Gives an event its ray through the camera of the area's movie unless a
// screen has done so already.
template <class E>
void ConvertForArea(E& event, const cGUIJYMovieNodeOwner& area) {
  if ((event.flags & E::kFlagRay) != 0) return;
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  const cGUIJYMovie* movie = area.GetMovie().get();
  const Jy::Fp::Scene* scene = movie != nullptr ? movie->GetScene() : nullptr;
  const Jy::Fp::Camera* camera = scene != nullptr ? scene->currentCamera() : nullptr;
  if (params == nullptr || camera == nullptr) return;
  GUI::cGUIInput::ConvertTouchTo(event, *camera, params->GetDisplayWidth(), params->GetDisplayHeight());
}

}  // namespace GUI::detail

#pragma once

#include <cstdint>

#include "menu/GUIMsgBoxProcess.h"
#include "menu/SpecialMsgBox.h"
#include "menu/layers/BasicGUILayer.h"
#include "platformlib/core/PPtr.h"

// Links the demo handler's registration (see EnsureMenuLayerClassesLinked).
void EnsureDemoMsgBoxHandlerLinked();

// The GUI viewer's message-box demo: when its layer activates it asks
// "Leave the table?" with the buttons "MBOK" (id 0) and "MBCANCEL" (id 1)
// through the message-box service, and logs a chosen button as
// "gui demo: message box chose I" (its index).
class cDemoMsgBoxHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(cDemoMsgBoxHandler)

 public:
  cDemoMsgBoxHandler() = default;

  void Activate() override;

 private:
  void OnOk(cGUIMsgBoxProcess* process);
  void OnCancel(cGUIMsgBoxProcess* process);
  static void Log(const char* what);
};

// The GUI viewer's special-box demo: when its layer activates it opens a
// special message box ("Sign in with") with the normal button "MBCANCEL"
// and the list buttons "CONTINUE" and "MBRETRY", and logs how it ended as
// "gui demo: special box ended R" (its result byte).
class cDemoSpecialMsgBoxHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(cDemoSpecialMsgBoxHandler)

 public:
  cDemoSpecialMsgBoxHandler() = default;

  void Activate() override;
  void Update(float dt) override;

 private:
  PlatformLib::PPtr<cSpecialMsgBoxInstance> mBox;
  bool mOpened = false;
};

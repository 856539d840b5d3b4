#pragma once

#include <cstdint>

#include "menu/GUIMsgBoxProcess.h"
#include "menu/layers/BasicGUILayer.h"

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

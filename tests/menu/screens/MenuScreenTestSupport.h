#pragma once

// What the menu screens' tests share: a menu list that counts its layouts,
// and snippets run with a screen as "this".

#include <string>

#include "gui/SQVM.h"
#include "jy/core/String.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/sets/GUIMenuSet.h"
#include "platformlib/process/ProcessManager.h"

namespace MenuTest {

// A list that counts its layouts.
class CountingList : public cGUIMenuList {
 public:
  void PreActivate(cGUIMenuInterface* menuInterface) override {
    ++activations;
    cGUIMenuList::PreActivate(menuInterface);
  }
  int activations = 0;
};

// Whether the snippet ran to its end with `self` as "this".
inline bool RunSnippet(const cSQRef& self, const std::string& text) {
  cSQScript script;
  if (!script.Create(Jy::PureString(text.c_str()))) return false;
  return script.Run(self);
}

// The same, reading the snippet's bool result.
inline bool AskSnippet(const cSQRef& self, const std::string& text, bool& result) {
  cSQScript script;
  if (!script.Create(Jy::PureString(text.c_str()))) return false;
  return script.Run(self, result);
}

// Ends every message box a test left asking, and the box service with
// them, so that no later test finds one of them up.
inline void EndMessageBoxes() {
  PlatformLib::gProcessManager.Update();
  for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
    if (auto* box = dynamic_cast<cGUIMsgBoxProcess*>(PlatformLib::gProcessManager.GetActive(i))) box->Cancel();
  }
  if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
  for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
}

}  // namespace MenuTest

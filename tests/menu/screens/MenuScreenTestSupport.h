#pragma once

// What the menu screens' tests share: a menu list that counts its layouts,
// and snippets run with a screen as "this".

#include <string>

#include "gui/SQVM.h"
#include "jy/core/String.h"
#include "menu/sets/GUIMenuSet.h"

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

}  // namespace MenuTest

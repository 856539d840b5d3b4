#pragma once

#include "menu/GUIMsgBox.h"
#include "menu/GUIWaitMsgBoxProcess.h"

// The box record of a wait box with a progress bar: what the menus draw
// under the text.
class cGUIProgressMsgBoxInstance : public cGUIDefaultMsgBoxInstance {
 public:
  // 0 to 1.
  float progress = 0.0f;
};

// A "please wait" box with a progress bar, usually with a cancel button.
class cGUIProgressWaitMsgBox : public cGUIWaitMsgBoxProcess {
 public:
  cGUIProgressWaitMsgBox(const Jy::PureUcs2& text, float minimumDisplaySeconds, std::int8_t priority);

  // Clamped to 0 to 1; the box is laid out again when it changes.
  void SetProgress(float progress);
  float GetProgress() const { return mInstance->progress; }

 protected:
  ~cGUIProgressWaitMsgBox() override = default;

 private:
  cGUIProgressMsgBoxInstance* mInstance;
};

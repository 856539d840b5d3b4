#pragma once

#include "menu/GUIMsgBox.h"
#include "menu/GUIWaitMsgBoxProcess.h"

// A "please wait" box whose text shows a percentage: the text, once its
// parameters are applied, holds one "%n" for the whole percent done.
class cGUIProgressWaitMsgBox : public cGUIWaitMsgBoxProcess {
 public:
  // Changes smaller than this are not worth a new layout.
  static constexpr float minimumProgressStep = 0.009f;

  class cProgressMsgBoxInstance : public cGUIDefaultMsgBoxInstance {
   public:
    float progress = 0.0f;
    // The box's text with the whole percent done (truncated).
    Jy::Ucs2 GetProgressText() const;
    // The drawn box shows the progress text.
    void SetupMsgBoxText(cGUIMsgBoxLayer* layer, const cGUIJYMovieNodeOwner& message, bool first) override;

   protected:
    ~cProgressMsgBoxInstance() override = default;
  };

  // A key or a literal text.
  cGUIProgressWaitMsgBox(const Jy::PureString& text, float minimumDisplaySeconds, std::int8_t priority,
                         std::uint8_t keep);
  // A literal text.
  cGUIProgressWaitMsgBox(const Jy::PureUcs2& text, float minimumDisplaySeconds, std::uint8_t priority,
                         std::uint8_t keep);

  // 0 to 1; a change of more than 0.009 is stored and lays the box out again.
  void SetProgressState(float progress);
  float GetProgress() const { return GetProgressBox()->progress; }
  cProgressMsgBoxInstance* GetProgressBox() const { return static_cast<cProgressMsgBoxInstance*>(GetBox()); }

 protected:
  ~cGUIProgressWaitMsgBox() override = default;
};

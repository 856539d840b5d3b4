#pragma once

#include "gui/GUIParamHolder.h"

// The game's GUI parameters: the display manager's size, the settled
// orientation of the input record, the GUI string table's texts and the
// paths of the GUI packages.
class cLOMGUIParamHolder : public GUI::cGUIParamHolder {
 public:
  cLOMGUIParamHolder();

  std::int32_t GetDisplayWidth() const override;
  std::int32_t GetDisplayHeight() const override;
  std::int32_t GetOrientation() const override;
  // The current string table's text of the key (its missing-key text when
  // the key is not there); the empty text while no table exists.
  const Jy::Ucs2& GetText(const Jy::PureString& key) const override;
  const Jy::Ucs2& GetEmptyText() const override;
  // "gui_cfg.jyp|", or "gui_cfg.jyp|mirrored/" for right-to-left text.
  Jy::String GetConfigPath() const override;
  Jy::String GetFontPath() const override;
  Jy::String GetGFxPath() const override;
  // The configuration path followed by "preinit.cfg".
  Jy::String GetInitCfgName() const override;
  Jy::String GetLanguage() const override;
  bool IsMirrored() const override { return mMirrored; }

 private:
  bool mMirrored = false;
  Jy::Ucs2 mNoText;
};

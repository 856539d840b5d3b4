/*
 * Implements the game's GUI parameters from the display manager, the first gamepad's orientation,
 * the applet's text direction and language, and the string table.
 */
#include "gui/LOMGUIParamHolder.h"

#include "jy/input/Gamepad.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/StringTable.h"

// Text direction is read once here, so the config path and mirroring keep that choice for the
// holder's whole life.
cLOMGUIParamHolder::cLOMGUIParamHolder() : mMirrored(!gApplet.IsTextFromLeftToRight()) {}

std::int32_t cLOMGUIParamHolder::GetDisplayWidth() const { return displayManager.mWidth; }

std::int32_t cLOMGUIParamHolder::GetDisplayHeight() const { return displayManager.mHeight; }

std::int32_t cLOMGUIParamHolder::GetOrientation() const { return Jy::gamepads[0].orientation; }

const Jy::Ucs2& cLOMGUIParamHolder::GetText(const Jy::PureString& key) const {
  // Until a string table exists, both text getters answer the holder's own mNoText.
  if (StringTable::sInstance == nullptr) return mNoText;
  return StringTable::sInstance->getData(key);
}

const Jy::Ucs2& cLOMGUIParamHolder::GetEmptyText() const {
  if (StringTable::sInstance == nullptr) return mNoText;
  return StringTable::sInstance->getEmptyText();
}

Jy::String cLOMGUIParamHolder::GetConfigPath() const {
  return Jy::String(mMirrored ? "gui_cfg.jyp|mirrored/" : "gui_cfg.jyp|");
}

Jy::String cLOMGUIParamHolder::GetFontPath() const { return Jy::String("gui.jyp|"); }

Jy::String cLOMGUIParamHolder::GetGFxPath() const { return Jy::String("gui.jyp|"); }

Jy::String cLOMGUIParamHolder::GetInitCfgName() const {
  // Built on GetConfigPath, so a mirrored holder reads "gui_cfg.jyp|mirrored/preinit.cfg".
  Jy::String name = GetConfigPath();
  name += Jy::PureString("preinit.cfg");
  return name;
}

Jy::String cLOMGUIParamHolder::GetLanguage() const { return Jy::String(gApplet.GetLanguage()); }

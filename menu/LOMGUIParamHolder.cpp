/*
 * Supplies the GUI with the game's parameters: display size, graphics, text, paths, repositories
 * and sounds, read from the display manager, applet, string table and game flow. Construction
 * installs its config loader as the global one, adds the focus chain to the keyboard root and
 * loads the colour list. Destruction frees the cached configs and uninstalls the loader if it is
 * still installed.
 */
#include "menu/LOMGUIParamHolder.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "jy/core/Config.h"
#include "jy/input/Gamepad.h"
#include "menu/GUISFX.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"

// Right-to-left text sets mMirrored, which switches GetConfigPath, and with it the colours file
// read below, to the mirrored folder.
cLOMGUIParamHolder::cLOMGUIParamHolder() : mMirrored(!gApplet.IsTextFromLeftToRight()) {
  gGUIConfigLoader = &mConfigLoader;
  mFocusChain.mPriority = kFocusChainPriority;
  mFocusChain.mId = kFocusChainId;
  mKeyboardRoot.AddHandler(&mFocusChain, true);
  Jy::String colors = GetConfigPath();
  colors += Jy::PureString(kColorsConfig);
  LoadColors(colors);
}

cLOMGUIParamHolder::~cLOMGUIParamHolder() {
  mConfigLoader.CloseCached(true);
  // Serializers made later fall back to their own loader.
  if (gGUIConfigLoader == &mConfigLoader) gGUIConfigLoader = nullptr;
}

cLOMGUIParamHolder* cLOMGUIParamHolder::Current() {
  return dynamic_cast<cLOMGUIParamHolder*>(GUI::gGUI.GetParamHolder());
}

void cLOMGUIParamHolder::PreDestroy() { mDefaultLayers.destroy(); }

bool cLOMGUIParamHolder::LoadColors(const Jy::PureString& path) {
  mColors.removeAll();
  Jy::Config* config = nullptr;
  // A colours file that cannot be loaded leaves the list empty and still counts as success; only
  // malformed elements make this fail.
  if (mConfigLoader.TryLoadConfig(path, config, nullptr) != cGUIConfigLoader::kLoaded) return true;
  bool good = true;
  if (const Jy::ConfigValue* value = config->findConfigValue(Jy::PureString("Colors"))) {
    const Jy::ConfigValue* elements = value;
    // A single value that is not an array counts as a one-element list.
    std::int32_t count = 1;
    if (value->kind == Jy::ConfigValue::kindArray) {
      elements = value->elements;
      count = value->elementCount;
    }
    // The loop stops at the first bad element, and the list is then cleared below, so a file is
    // taken whole or not at all.
    for (std::int32_t i = 0; i < count && good; ++i) {
      const Jy::ConfigValue& element = elements[i];
      const Jy::PureString text(element.textBytes, element.textLength);
      good = element.kind == Jy::ConfigValue::kindText && text.isS64() && text.asS64() >= 0 &&
             text.asS64() <= kMaxColor;
      if (good) {
        mColors.add(static_cast<std::int32_t>(text.asS64()));
      } else {
        JY_LOG(log_gui_config, Jy::logError, "%n: Colors element %n is not a colour 0 to 0xFFFFFF", path,
               i + 1);
      }
    }
  }
  // The config goes back to the cache with its count lowered, so it stays cached until the cache
  // is closed.
  mConfigLoader.ReleaseConfig(*config);
  if (!good) mColors.removeAll();
  return good;
}

std::int32_t cLOMGUIParamHolder::GetDisplayWidth() const { return displayManager.mWidth; }

std::int32_t cLOMGUIParamHolder::GetDisplayHeight() const { return displayManager.mHeight; }

std::int32_t cLOMGUIParamHolder::GetOrientation() const { return Jy::gamepads[0].orientation; }

Jy::GraphicsContext* cLOMGUIParamHolder::GetGraphicsContext() const {
  return displayManager.mGraphicsContext.get();
}

Jy::Graphics* cLOMGUIParamHolder::GetGraphics() const { return displayManager.mGraphics.get(); }

const Jy::Ucs2& cLOMGUIParamHolder::GetText(const Jy::PureString& key) const {
  // Without a string table, every key yields mNoText.
  if (StringTable::sInstance == nullptr) return mNoText;
  return StringTable::sInstance->getData(key);
}

const Jy::Ucs2& cLOMGUIParamHolder::GetEmptyText() const {
  if (StringTable::sInstance == nullptr) return mNoText;
  return StringTable::sInstance->getEmptyText();
}

float cLOMGUIParamHolder::GetFontScale() const {
  const float scale = displayManager.mScale;
  // The negated test also catches NaN, which then gets kMinFontScale; any other value is clamped
  // into the range kMinFontScale to kMaxFontScale.
  if (!(scale >= kMinFontScale)) return kMinFontScale;
  return scale > kMaxFontScale ? kMaxFontScale : scale;
}

Jy::String cLOMGUIParamHolder::GetConfigPath() const {
  return Jy::String(mMirrored ? "gui_cfg.jyp|mirrored/" : "gui_cfg.jyp|");
}

Jy::String cLOMGUIParamHolder::GetFontPath() const { return Jy::String("gui.jyp|"); }

Jy::String cLOMGUIParamHolder::GetGFxPath() const { return Jy::String("gui.jyp|"); }

Jy::String cLOMGUIParamHolder::GetInitCfgName() const {
  Jy::String name = GetConfigPath();
  name += Jy::PureString("preinit.cfg");
  return name;
}

Jy::String cLOMGUIParamHolder::GetLanguage() const { return Jy::String(gApplet.GetLanguage()); }

Jy::LoadRepository& cLOMGUIParamHolder::GetLoadRepository() const {
  return gameFlow.flowManager().loadRepository();
}

Jy::UploadRepository& cLOMGUIParamHolder::GetUploadRepository() const {
  return gameFlow.flowManager().nextUploadRepository();
}

bool cLOMGUIParamHolder::IsRunningOnTVDevice() const { return gApplet.IsTVDevice(); }

void cLOMGUIParamHolder::PlaySFX(std::int32_t id) const {
  // An id of -1 means no sound, and nothing is played.
  if (id != -1) gGUISFX.PlaySFX(id);
}

// Plays whatever id the step slot holds, without the -1 check of PlaySFX.
void cLOMGUIParamHolder::PlayDefaultStepSFX() const { gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotStep)); }

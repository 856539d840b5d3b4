#include "menu/LOMGUIParamHolder.h"

#include "jy/input/Gamepad.h"
#include "shell/Applet.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"

cLOMGUIParamHolder::cLOMGUIParamHolder() : mMirrored(!gApplet.IsTextFromLeftToRight()) {
  mFocusChain.mPriority = kFocusChainPriority;
  mFocusChain.mId = kFocusChainId;
  mKeyboardRoot.AddHandler(&mFocusChain, true);
}

std::int32_t cLOMGUIParamHolder::GetDisplayWidth() const { return displayManager.mWidth; }

std::int32_t cLOMGUIParamHolder::GetDisplayHeight() const { return displayManager.mHeight; }

std::int32_t cLOMGUIParamHolder::GetOrientation() const { return Jy::gamepads[0].orientation; }

Jy::GraphicsContext* cLOMGUIParamHolder::GetGraphicsContext() const {
  return displayManager.mGraphicsContext.get();
}

Jy::Graphics* cLOMGUIParamHolder::GetGraphics() const { return displayManager.mGraphics.get(); }

const Jy::Ucs2& cLOMGUIParamHolder::GetText(const Jy::PureString& key) const {
  if (StringTable::sInstance == nullptr) return mNoText;
  return StringTable::sInstance->getData(key);
}

const Jy::Ucs2& cLOMGUIParamHolder::GetEmptyText() const {
  if (StringTable::sInstance == nullptr) return mNoText;
  return StringTable::sInstance->getEmptyText();
}

float cLOMGUIParamHolder::GetFontScale() const {
  const float scale = displayManager.mScale;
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
  if (id != -1 && sSoundHooks.play != nullptr) sSoundHooks.play(id);
}

void cLOMGUIParamHolder::PlayDefaultStepSFX() const {
  if (sSoundHooks.playStep != nullptr) sSoundHooks.playStep();
}

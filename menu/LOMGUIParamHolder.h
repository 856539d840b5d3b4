#pragma once

#include <cstdint>

#include "gui/GUIParamHolder.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "jy/containers/DynamicArray.h"
#include "jy/scene/Scene.h"
#include "menu/LOMDefaultLayersHolder.h"
#include "menu/LOMGUIConfigLoader.h"
#include "platformlib/core/Event.h"

// The game's GUI parameters: the display manager's size, graphics and scale,
// the settled orientation of the input record, the string table's texts,
// the paths of the GUI packages, the game-state switch's repositories, the
// menu sounds and the root of the key handlers, into which the holder's own
// focus chain (priority 10, id 1) is added at construction.
//
// It also owns what the whole menu system shares: the GUI config cache
// (gGUIConfigLoader while the holder lives), the GUI scene every menu host
// draws, the default layers holder, the colour table of "colors.cfg" and the
// events that tell listeners the in-game HUD was hidden or shown. Created
// once at start-up and handed to the GUI root, which keeps it.
class cLOMGUIParamHolder : public GUI::cGUIParamHolder {
 public:
  static constexpr std::int8_t kFocusChainPriority = 10;
  static constexpr std::int8_t kFocusChainId = 1;
  static constexpr float kMinFontScale = 0.6f;
  static constexpr float kMaxFontScale = 2.0f;
  static constexpr const char* kColorsConfig = "colors.cfg";
  // Colours are 0xRRGGBB.
  static constexpr std::int64_t kMaxColor = 0xFFFFFF;

  cLOMGUIParamHolder();
  // The key root goes, then every cached config.
  ~cLOMGUIParamHolder() override;

  // The GUI root's holder when it is this game's, else null.
  static cLOMGUIParamHolder* Current();

  // Destroys the default layers holder (its layers leave the GUI root).
  void PreDestroy() override;
  cLOMGUIParamHolder(const cLOMGUIParamHolder&) = delete;
  cLOMGUIParamHolder& operator=(const cLOMGUIParamHolder&) = delete;

  std::int32_t GetDisplayWidth() const override;
  std::int32_t GetDisplayHeight() const override;
  std::int32_t GetOrientation() const override;
  // The system rotates the display: the GUI changes orientation at once.
  bool OSRotateDisplay() const override { return true; }
  Jy::GraphicsContext* GetGraphicsContext() const override;
  Jy::Graphics* GetGraphics() const override;
  bool FreeTexturesFromMainMemory() const override { return true; }
  GUI::cGUIKeyboardEventDispatcher* GetKeyEventHandlersRoot() const override { return &mKeyboardRoot; }
  // The current string table's text of the key (its missing-key text when
  // the key is not there); the empty text while no table exists.
  const Jy::Ucs2& GetText(const Jy::PureString& key) const override;
  const Jy::Ucs2& GetEmptyText() const override;
  // The display's scale factor, from 0.6 to 2.0.
  float GetFontScale() const override;
  float GetVertexToPixelScale() const override { return mVertexToPixelScale * 100.0f; }
  bool IsVertextToPixelScaleValid() const override { return mVertexToPixelScaleValid; }
  void UpdateVertexToPixelScale() override {}
  // "gui_cfg.jyp|", or "gui_cfg.jyp|mirrored/" for right-to-left text.
  Jy::String GetConfigPath() const override;
  Jy::String GetFontPath() const override;
  Jy::String GetGFxPath() const override;
  // The configuration path followed by "preinit.cfg".
  Jy::String GetInitCfgName() const override;
  Jy::String GetLanguage() const override;
  Jy::LoadRepository& GetLoadRepository() const override;
  Jy::UploadRepository& GetUploadRepository() const override;
  // Confirm and back are never swapped in this game.
  bool IsXOSwitch() const override { return false; }
  bool IsMirrored() const override { return mMirrored; }
  bool IsRunningOnTVDevice() const override;
  // Id -1 plays nothing.
  void PlaySFX(std::int32_t id) const override;
  void PlayDefaultStepSFX() const override;

  // The chain the menu chrome adds its own focus chains to.
  GUI::cGUIFocusableKeyboardEventDispatcher& GetFocusChain() { return mFocusChain; }
  cLOMGUIConfigLoader& GetConfigLoader() { return mConfigLoader; }
  Jy::Fp::Scene& GetScene() { return mScene; }
  cLOMDefaultLayersHolder& GetDefaultLayers() { return mDefaultLayers; }
  // 0xRRGGBB each, in file order; empty when "colors.cfg" or its "Colors"
  // is missing or bad (users take index i modulo the count, never of an
  // empty table).
  const Jy::DynamicArray<std::int32_t>& GetColors() const { return mColors; }
  // Reads the colour table again from the config at `path` (through the
  // cache); false, with the table empty and the reason logged, when an
  // element is not a colour.
  bool LoadColors(const Jy::PureString& path);

  // Fired by the pause host when it hides and shows the HUD.
  PlatformLib::Event<void()> InGameGUIDeactivatedEvent;
  PlatformLib::Event<void()> InGameGUIActivatedEvent;

 private:
  // First: gGUIConfigLoader points here while the holder lives.
  cLOMGUIConfigLoader mConfigLoader;
  Jy::Fp::Scene mScene;
  cLOMDefaultLayersHolder mDefaultLayers;
  Jy::DynamicArray<std::int32_t> mColors;
  bool mMirrored = false;
  Jy::Ucs2 mNoText;
  mutable GUI::cGUIKeyboardEventDispatcher mKeyboardRoot;
  GUI::cGUIFocusableKeyboardEventDispatcher mFocusChain;
  float mVertexToPixelScale = 1.0f;
  bool mVertexToPixelScaleValid = false;
};

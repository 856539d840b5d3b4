#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

namespace Jy {
class Graphics;
class GraphicsContext;
class LoadRepository;
class UploadRepository;
}  // namespace Jy

namespace GUI {

class cGUIKeyboardEventDispatcher;

// What the GUI asks of the game it runs in: display size and orientation,
// the graphics objects to upload to and draw with, localised texts, where
// its files live, the repositories layers load into and the sounds of the
// menus. The GUI root owns the game's holder once it is initialised with it.
class cGUIParamHolder {
 public:
  virtual ~cGUIParamHolder() = default;

  // The game's own hook before the holder goes (the GUI root calls it when
  // it is destroyed).
  virtual void PreDestroy() {}
  virtual std::int32_t GetDisplayWidth() const = 0;
  // The input pump scales its gesture thresholds by it.
  virtual std::int32_t GetDisplayHeight() const = 0;
  // Interface orientation 0 to 3; 0 and 2 share one layout, 1 and 3 the
  // other.
  virtual std::int32_t GetOrientation() const = 0;
  // Whether the operating system rotates the display itself: the GUI then
  // changes orientation at once instead of waiting for its layers.
  virtual bool OSRotateDisplay() const { return true; }
  // Where GUI graphics are uploaded and drawn; null while there is no
  // display (nothing is uploaded then).
  virtual Jy::GraphicsContext* GetGraphicsContext() const = 0;
  virtual Jy::Graphics* GetGraphics() const = 0;
  // Whether GUI textures drop their pixels from main memory once uploaded.
  virtual bool FreeTexturesFromMainMemory() const { return false; }
  // The root of the key handlers; null for a game without key handlers.
  virtual cGUIKeyboardEventDispatcher* GetKeyEventHandlersRoot() const { return nullptr; }
  virtual const Jy::Ucs2& GetText(const Jy::PureString& key) const = 0;
  virtual const Jy::Ucs2& GetEmptyText() const = 0;
  // Multiplier of font sizes.
  virtual float GetFontScale() const { return 1.0f; }
  // Pixels per 100 GUI vertex units.
  virtual float GetVertexToPixelScale() const { return 100.0f; }
  virtual bool IsVertextToPixelScaleValid() const { return false; }
  // Recomputes the scale; called after an orientation or resolution change.
  virtual void UpdateVertexToPixelScale() {}
  // Prefix of the GUI configuration files ("%n%n" with a file name).
  virtual Jy::String GetConfigPath() const = 0;
  virtual Jy::String GetFontPath() const = 0;
  // Prefix of GUI graphics: models, materials, textures.
  virtual Jy::String GetGFxPath() const = 0;
  // The GUI init configuration, or an empty text for none.
  virtual Jy::String GetInitCfgName() const = 0;
  virtual Jy::String GetLanguage() const = 0;
  // What layers load into and upload through.
  virtual Jy::LoadRepository& GetLoadRepository() const = 0;
  virtual Jy::UploadRepository& GetUploadRepository() const = 0;
  // Whether the confirm and back buttons are swapped.
  virtual bool IsXOSwitch() const { return false; }
  // Right-to-left layouts.
  virtual bool IsMirrored() const { return false; }
  // On a television the focus is always shown.
  virtual bool IsRunningOnTVDevice() const { return false; }
  virtual void PlaySFX(std::int32_t id) const { (void)id; }
  virtual void PlayDefaultStepSFX() const {}
};

}  // namespace GUI

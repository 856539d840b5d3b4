#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"

namespace GUI {

// What the GUI asks of the game it runs in: display size and orientation,
// localised texts and where its configuration files live.
class cGUIParamHolder {
 public:
  virtual ~cGUIParamHolder() = default;

  // Called by the GUI root before it destroys the holder.
  virtual void PreDestroy() {}
  virtual std::int32_t GetDisplayWidth() const = 0;
  virtual std::int32_t GetDisplayHeight() const = 0;
  // Display orientation code 0 to 3; 0 and 2 are landscape.
  virtual std::int32_t GetOrientation() const = 0;
  // Whether the operating system rotates the display itself.
  virtual bool OSRotateDisplay() const { return true; }
  virtual const Jy::Ucs2& GetText(const Jy::PureString& key) const = 0;
  virtual const Jy::Ucs2& GetEmptyText() const = 0;
  // Prefix of the GUI configuration files ("%n%n" with a file name).
  virtual Jy::String GetConfigPath() const = 0;
  virtual Jy::String GetFontPath() const = 0;
  virtual Jy::String GetGFxPath() const = 0;
  virtual Jy::String GetInitCfgName() const = 0;
  virtual Jy::String GetLanguage() const = 0;
  virtual bool IsMirrored() const { return false; }
};

}  // namespace GUI

#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/render/Texture.h"

namespace Jy {

// A text that draws itself (GUI labels and the like).
class RenderableTextBase {
 public:
  virtual ~RenderableTextBase() = default;

 protected:
  RenderableTextBase() = default;
  RenderableTextBase(const RenderableTextBase&) = default;
  RenderableTextBase& operator=(const RenderableTextBase&) = default;
};

// The texts that are drawn, each once, in the order they registered.
class RenderableRegister {
 public:
  RenderableRegister() = default;
  virtual ~RenderableRegister() = default;
  RenderableRegister(const RenderableRegister&) = delete;
  RenderableRegister& operator=(const RenderableRegister&) = delete;

  // Appends the text unless it is registered already.
  virtual void registerRenderable(RenderableTextBase& renderable);
  // Removes it, keeping the order of the others; an unregistered text
  // changes nothing.
  virtual void unRegisterRenderable(RenderableTextBase& renderable);

  const DynamicArray<RenderableTextBase*>& renderables() const { return renderables_; }

 private:
  DynamicArray<RenderableTextBase*> renderables_;
};

// A font that texts can be set in, known by name.
class FontResource {
 public:
  explicit FontResource(const PureString& fontName) : name(fontName) {}

  IString name;

  // Every font resource there is.
  static DynamicArray<FontResource*> m_resourceCatalog;
};

// The register of the texts, with the texture the fonts are drawn from, the
// fonts in use and a byte buffer for laying text out.
class FontManager : public RenderableRegister {
 public:
  PlaneTexture texture;
  DynamicArray<FontResource*> fonts;
  DynamicArray<std::uint8_t> buffer;
};

extern FontManager fontManager;

}  // namespace Jy

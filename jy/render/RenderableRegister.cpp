/*
 * Defines the static font catalogue and the global font manager, and the register's add and
 * remove, both matching texts by address with a linear scan.
 */
#include "jy/render/RenderableRegister.h"

namespace Jy {

DynamicArray<FontResource*> FontResource::m_resourceCatalog;
FontManager fontManager;

void RenderableRegister::registerRenderable(RenderableTextBase& renderable) {
  for (const RenderableTextBase* registered : renderables_) {
    // A text already present, compared by address, is not added twice.
    if (registered == &renderable) return;
  }
  renderables_.add(&renderable);
}

void RenderableRegister::unRegisterRenderable(RenderableTextBase& renderable) {
  for (std::int32_t i = 0; i < renderables_.count; ++i) {
    if (renderables_[i] == &renderable) {
      // Only the first match is removed; registration keeps at most one.
      renderables_.removeAt(i);
      return;
    }
  }
}

}  // namespace Jy

#pragma once

#include <cstdint>

#include "jy/render/GraphicsContext.h"
#include "jy/render/Material.h"

namespace JyTest {

// The smallest real material: it follows the upload protocol in its
// context's material table (counting uploads, nothing on the GPU) and draws
// in one pass that sets nothing.
class PlainMaterial : public Jy::Material {
 public:
  using Jy::Material::Material;

  void upload(Jy::GraphicsContext& context, bool) override {
    if (slotIndex >= 0) ++context.materialManager().entry(slotIndex).uploadCount;
  }
  void removeFrom(Jy::GraphicsContext& context) override {
    Jy::MaterialManager& manager = context.materialManager();
    if (slotIndex < 0 || slotIndex >= manager.count()) return;
    std::int32_t& count = manager.entry(slotIndex).uploadCount;
    if (count > 0) --count;
  }
  // Whether a material of this kind (or one derived from it) is uploaded.
  static bool uploaded(const Jy::Material& material, Jy::GraphicsContext& context) {
    return static_cast<const PlainMaterial&>(material).isUploadedTo(context);
  }
  bool isUploadedTo(Jy::GraphicsContext& context) const {
    Jy::MaterialManager& manager = context.materialManager();
    return slotIndex >= 0 && slotIndex < manager.count() && manager.entry(slotIndex).uploadCount > 0;
  }
  Jy::Material* clone() const override {
    auto* copy = new PlainMaterial();
    copyTo_(*copy);
    return copy;
  }
  std::int32_t sceneRenderPriority() const override { return renderPriority; }
  std::int32_t nPasses(Jy::GraphicsContext&) const override { return 1; }
  std::int32_t begin(Jy::GraphicsContext& context, std::int32_t) const override { return nPasses(context); }
  Jy::PassParameters_* beginPass(Jy::GraphicsContext&, std::int32_t) const override { return nullptr; }
  void setPass(Jy::Graphics&, Jy::PassParameters_*, const float*, std::uint32_t) const override {}
  void endPass(Jy::GraphicsContext&, std::int32_t) const override {}
  void end(Jy::GraphicsContext&, std::int32_t) const override {}
  bool equals_(const Jy::Material& other) const override { return equals__(other); }
};

}  // namespace JyTest

#pragma once

#include <cstdint>

#include "dmd/DmxDump.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/Texture.h"

class DotMatrixPalette;

namespace Jy {
class GraphicsContext;
}

// Turns the device's present buffer and palette into a texture for the
// table's materials: every dot becomes a block of shaded texels, 1 × 1, 2 × 2
// or 3 × 3 by the size class, inside a fixed dark frame. Two textures take
// turns, so the one written is never the one the previous frame drew with.
// Owned by the device; main thread.
//
// Texels are 16-bit RGBA 4444 (red in the top four bits), 512 × 128. The dot
// of column c, row r has its block's top-left texel at (3 + k·c, 3 + k·r),
// k the block size. Around the dots lie a ring of 0x000A one texel wide and
// an opaque black border two texels wide; the rest is transparent.
class DotMatrixDisplay : public DmxSafeDump::Node {
 public:
  static constexpr std::int32_t kTextureWidth = 512;
  static constexpr std::int32_t kTextureHeight = 128;
  static constexpr std::int32_t kFrame = 3;
  // The sampler parameter of the dot-matrix materials.
  static constexpr const char* kSamplerName = "textureSampler";

  // Both textures registered with the texture registry; no GL texture yet.
  DotMatrixDisplay();
  // Lets go of both textures (the registry releases them at its next cleanup).
  ~DotMatrixDisplay() override;

  // Creates both GL textures on the context (linear, clamped), draws the
  // frame of the size class (1, 2, anything else is 3) and makes texture 0
  // current. The context is the one refresh and removeFrom then use.
  void initialize(Jy::GraphicsContext& context, std::int32_t sizeClass);
  // Deletes both GL textures; initialize makes them again.
  void removeFrom();
  // The size class and its frame in the image, without touching GL (what
  // initialize does besides making the textures).
  void setSizeClass(std::int32_t sizeClass);

  // Switches textures, draws the buffer's dots with the palette and uploads
  // the whole image into the now current texture, replacing its texels in
  // place. Before initialize only the image is drawn.
  void refresh(const std::uint8_t* presentBuffer, const DotMatrixPalette& palette);
  // Draws the dots into the image only (what refresh uploads).
  void compose(const std::uint8_t* presentBuffer, const DotMatrixPalette& palette);

  // Makes the current texture the material's "textureSampler"; a material
  // without one stops the program (the material's own lookup).
  template <class Material>
  void setOnMaterial(Material& material) const {
    material.setParameterValue(material.getParameterIndexByName(kSamplerName), currentTexture());
  }

  // -1 before initialize.
  std::int32_t sizeClass() const { return sizeClass_; }
  // 1, 2 or 3 texels a dot.
  std::int32_t blockSize() const;
  std::int32_t currentTextureIndex() const { return current_; }
  Jy::PlaneTexture& currentTexture() const { return *textures_[current_]; }
  Jy::PlaneTexture& texture(std::int32_t index) const { return *textures_[index]; }
  // The texels, rows from the top.
  const std::uint16_t* image() const { return image_; }
  std::uint16_t texel(std::int32_t x, std::int32_t y) const { return image_[y * kTextureWidth + x]; }

 private:
  std::int32_t sizeClass_ = -1;
  std::uint16_t* image_;
  std::int32_t current_ = 0;
  Jy::SharedPointer<Jy::PlaneTexture> textures_[2];
  Jy::GraphicsContext* context_ = nullptr;
};

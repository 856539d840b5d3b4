#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/GraphicsResource.h"

namespace Jy {

// A two-dimensional texture: its pixels in main memory (until freed after
// upload) and one GL ES 2.0 texture per graphics context it is uploaded to.
// Shared and counted; the count belongs to one thread at a time.
class PlaneTexture : public GraphicsResource, public VSharedObject {
 public:
  enum class Format : std::uint8_t {
    rgba8 = 1,            // 4 bytes a pixel: red, green, blue, alpha
    rgb8 = 2,             // 3 bytes
    luminance8 = 3,       // 1 byte
    luminanceAlpha8 = 4,  // 2 bytes
  };
  static constexpr std::int32_t kMaxEdge = 4096;

  // Bytes a pixel of the format; 0 for a value that is no format.
  static std::int32_t bytesPerPixel(std::uint8_t format);

  PlaneTexture() = default;
  // Its GL textures on contexts that still exist are left to their resource
  // managers (deleted at their next cleanup): this may run where no context
  // is current.
  ~PlaneTexture() override;
  PlaneTexture(const PlaneTexture&) = delete;
  PlaneTexture& operator=(const PlaneTexture&) = delete;

  // Takes a copy of the pixels, rows top to bottom; false (nothing changed)
  // for a size outside 1..kMaxEdge or an unknown format.
  bool setPixels(std::int32_t width, std::int32_t height, Format format, const std::uint8_t* data);
  // Takes over a new[] block of exactly width * height * bytesPerPixel bytes,
  // already checked by the caller.
  void adoptPixels(std::int32_t width, std::int32_t height, Format format, std::uint8_t* data);

  // Creates the GL texture from the pixels in main memory (nothing when there
  // are none, or when already uploaded there). A registered texture also
  // enters the context's texture table, which must have been grown to it
  // (the registry's updateBitmapManagers). Textures have no use for the flag.
  void upload(GraphicsContext& context, bool flag) override;
  void removeFrom(GraphicsContext& context) override;

  // Drops the pixels kept in main memory.
  void freeFromMainMemory() override;
  // Bytes of pixels held in main memory.
  virtual std::int32_t sizeInMainMemory() const;

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  Format format() const { return format_; }
  const std::uint8_t* pixels() const { return pixels_; }
  // The GL name on the context; 0 when not uploaded there.
  std::uint32_t glName(const GraphicsContext& context) const;
  std::int32_t uploadCount() const { return uploads_.count; }

  // The registry's index, -1 for a texture not registered.
  std::int32_t repositoryIndex = -1;
  // An empty stand-in stored where a load was stopped or failed.
  bool placeholder = false;

 private:
  struct Upload {
    GraphicsContext* context;
    std::uint64_t serial;
    std::uint32_t name;
  };

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  Format format_ = Format::rgba8;
  std::uint8_t* pixels_ = nullptr;
  DynamicArray<Upload> uploads_;
};

using PlaneTexturePtr = SharedPointer<PlaneTexture>;

}  // namespace Jy

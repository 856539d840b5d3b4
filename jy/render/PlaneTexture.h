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
  // The engine's pixel-format numbers, for the formats this texture has.
  enum class Format : std::uint8_t {
    luminance8 = 0,       // 1 byte
    luminanceAlpha8 = 1,  // 2 bytes
    r4g4b4a4 = 2,         // a 16-bit word: red in the top four bits, then green, blue, alpha
    rgb8 = 24,            // 3 bytes
    rgba8 = 32,           // 4 bytes a pixel: red, green, blue, alpha
  };
  static constexpr std::int32_t kMaxEdge = 4096;

  // Bytes a pixel of the format; 0 for a value that is no format.
  static std::int32_t bytesPerPixel(Format format);

  PlaneTexture() = default;
  // Its GL textures on contexts that still exist are left to their resource
  // managers (deleted at their next cleanup): this may run where no context
  // is current.
  ~PlaneTexture() override;
  PlaneTexture(const PlaneTexture&) = delete;
  PlaneTexture& operator=(const PlaneTexture&) = delete;

  // Takes a copy of the pixels, rows top to bottom; false (nothing changed)
  // for a size outside 1..kMaxEdge or a format upload does not take
  // (r4g4b4a4 textures are filled on the GPU: describe, createOn, setMipmap).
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

  // A texture that never has pixels in main memory: gives it its size and
  // format (r4g4b4a4 only, for now) and drops any pixels held. False, with
  // nothing changed, for a size outside 1..kMaxEdge or another format.
  bool describe(std::int32_t width, std::int32_t height, Format format);
  // Creates the described texture's GL texture on the context with undefined
  // texels, linear filters and one level; it enters the context's texture
  // table like an upload and goes with removeFrom. Nothing when it already
  // exists there; a texture not described for it stops the program.
  void createOn(GraphicsContext& context);
  // Replaces the texels of a level (only 0 exists) of the texture created on
  // the context from `data`, rows top to bottom, without reallocating it.
  // Any other level, or a texture not created there, stops the program.
  void setMipmap(GraphicsContext& context, std::int32_t level, const std::uint8_t* data);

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
  // An upload to a registered texture needs the context's table grown to it.
  void requireTableEntry(GraphicsContext& context) const;
  void recordUpload(GraphicsContext& context, std::uint32_t name);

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

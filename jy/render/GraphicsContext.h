#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/render/Display.h"
#include "jy/render/FrameBuffer.h"

namespace Jy {

// What one graphics context keeps of the global registries: the GL name of
// each registered texture uploaded to it, which registered materials are
// uploaded to it, and GL objects whose owners went while still uploaded
// here. The tables are grown by the registries (updateBitmapManagers,
// updateMaterialManagers) on the main thread only.
class GraphicsResourceManager {
 public:
  GraphicsResourceManager() = default;
  GraphicsResourceManager(const GraphicsResourceManager&) = delete;
  GraphicsResourceManager& operator=(const GraphicsResourceManager&) = delete;

  // Indexed by the texture registry's index: the GL texture name, 0 for none.
  DynamicArray<std::uint32_t> textures;
  // Indexed by the material registry's index: 1 where uploaded.
  DynamicArray<std::uint8_t> materials;
  // GL textures left behind by textures destroyed while uploaded here.
  DynamicArray<std::uint32_t> orphanedTextures;

  // Grow (never shrink) a table to n entries, new ones empty.
  void growTextures(std::int32_t n);
  void growMaterials(std::int32_t n);
  // The texture registry deleted every texture: forget the names.
  void forgetAllTextures();
  // Deletes the orphaned GL objects; main thread, context current.
  void cleanup();
};

// The GL context's side of a display: the frame buffers drawn into besides
// the screen, which of them is current, a small cache of GL binding state,
// and the per-context resource tables. One per display, used on the main
// thread with its GL context current.
class GraphicsContext {
 public:
  // Presents the finished frame; installed by the host that owns the surface.
  using Presenter = void (*)(void* argument);
  static constexpr std::int32_t kCachedTextureUnits = 8;

  explicit GraphicsContext(Display& display);
  // Destroys the frame buffers it made.
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  Display& display() const { return display_; }

  // A new frame buffer owned by the context; null when GL cannot make it.
  FrameBuffer* addFrameBuffer(std::int32_t width, std::int32_t height);
  // Destroys one of its frame buffers (making the screen current if it was).
  void removeFrameBuffer(FrameBuffer* frameBuffer);
  std::int32_t frameBufferCount() const { return frameBuffers_.count; }

  // Draws into the frame buffer from now on; null means the screen.
  void makeCurrent(FrameBuffer* frameBuffer);
  FrameBuffer* current() const { return current_; }
  // Lets go of what the context has bound: shader program 0, and the screen
  // as the frame buffer.
  void unbind();

  // Cached binds: GL is called only when the cached value differs.
  void useProgram(std::uint32_t program);
  void bindTexture(std::int32_t unit, std::uint32_t texture);
  std::uint32_t program() const { return program_; }
  std::uint32_t boundTexture(std::int32_t unit) const;
  // Reads the cached state back from GL, after code that called GL directly.
  void syncCachedStates();
  // A texture being deleted is no longer bound anywhere in the cache.
  void forgetTexture(std::uint32_t texture);

  // Presents through the installed presenter; false when none is installed.
  bool swap();
  void setPresenter(Presenter presenter, void* argument);

  GraphicsResourceManager& resourceManager() { return resources_; }

  // Every live context (main thread); registries grow their tables through it.
  static const DynamicArray<GraphicsContext*>& all();
  // A number no other context of this process had; tells a live context from
  // a later one made at the same address.
  std::uint64_t serial() const { return serial_; }
  static bool isAlive(const GraphicsContext* context, std::uint64_t serial);

 private:
  void selectUnit(std::int32_t unit);

  Display& display_;
  DynamicArray<FrameBuffer*> frameBuffers_;
  FrameBuffer* current_ = nullptr;
  std::uint32_t program_ = 0;
  std::int32_t activeUnit_ = 0;
  std::uint32_t textures_[kCachedTextureUnits] = {};
  Presenter presenter_ = nullptr;
  void* presenterArgument_ = nullptr;
  GraphicsResourceManager resources_;
  std::uint64_t serial_;
};

}  // namespace Jy

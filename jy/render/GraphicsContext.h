#pragma once

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "jy/render/BitmapManager.h"
#include "jy/render/Display.h"
#include "jy/render/FrameBuffer.h"
#include "jy/render/GlslManager.h"
#include "jy/render/MaterialManager.h"
#include "jy/render/SimpleMeshSurfaceRepository.h"

namespace Jy {

class GlView;

// Which faces are not drawn.
enum class FaceCulling : std::int32_t { none = 0, back = 1, front = 2 };

// How the device is held, 0 to 3; the particle renderer lays its quads out
// by it.
using DisplayOrientation = std::int32_t;

// The engine's handle on one OpenGL ES 2.0 context: the display it draws
// to, the view that owns the GL context and the screen's frame buffer, the
// per-context tables of the global repositories, a cache of the GL states
// the engine changes most, the current render target and a shared index
// buffer for quads. Main thread only, with its GL context current.
//
// The cached states are what the engine last set: a setter compares, calls
// GL only on a change, and stores. syncCachedStates() pushes them all to GL,
// for after code that set GL state behind the cache's back.
class GraphicsContext {
 public:
  static constexpr std::int32_t kCachedTextureUnits = 8;
  static constexpr std::int32_t kQuadCount = 16384;
  static constexpr std::int32_t kQuadIndexCount = kQuadCount * 6;
  // Where no GL_OES_mapbuffer lets buffers be mapped, they are written here
  // and handed to GL at unmap.
  static constexpr std::int32_t kScratchBufferBytes = 2 * 1024 * 1024;

  // Builds the context on the view of gWindow (a fatal stop when there is
  // none): makes the view's GL context current, reads the extensions, pushes
  // the initial cached states and makes the quad index buffer.
  explicit GraphicsContext(Display& display);
  // Destroys the frame buffers it made (and, while its window is still
  // installed, its GL buffer).
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  Display& display() const { return display_; }
  GlView& view() const { return *view_; }

  // ---- cached GL states: plain fields, as last set through the cache
  bool cullingEnabled = false;
  std::uint32_t cullFace = 0x0405;  // GL_BACK
  bool depthTestEnabled = false;
  bool depthWritesEnabled = false;
  bool blendingEnabled = false;
  // Source factor in the high 16 bits, destination in the low 16 bits.
  std::uint32_t blendFunction = 0x00010000;  // GL_ONE, GL_ZERO
  // Bit i: vertex attribute array i (0 to 15) is enabled.
  std::uint32_t vertexAttribArrays = 0;
  std::uint32_t program = 0;

  // Pushes every cached state to GL unconditionally (culling, cull face,
  // depth test, depth writes, blending, blend function, attribute arrays 0
  // to 15), then forgets the program and the texture bindings so that the
  // next use calls GL again.
  void syncCachedStates();
  void setFaceCulling_(FaceCulling mode);
  // Disables the arrays that leave the mask, then enables those that join
  // it, each from bit 0 up; bits above 15 are ignored.
  void setVertexAttribArrayEnable(std::uint32_t mask);
  void setDepthTest(bool enabled);
  void setDepthWrites(bool enabled);
  void setBlending(bool enabled);
  void setBlendFunction(std::uint32_t source, std::uint32_t destination);
  void useProgram(std::uint32_t name);

  // Cached texture binds: GL is called only when the cached value differs.
  void bindTexture(std::int32_t unit, std::uint32_t texture);
  // Binds a texture of either target on a unit and leaves that unit
  // active: 2-D textures through the cache; a cube map goes to GL and
  // leaves the unit's cached 2-D binding unknown.
  void bindTexture(std::int32_t unit, std::uint32_t target, std::uint32_t texture);
  // The cached binding of a unit; kUnknownBinding after a sync.
  std::uint32_t boundTexture(std::int32_t unit) const;
  // A texture being deleted is no longer bound anywhere in the cache.
  void forgetTexture(std::uint32_t texture);
  // Binds the texture on whichever unit is active, the cache in step.
  void bindTextureOnActiveUnit(std::uint32_t texture);
  // Someone bound textures behind the cache's back.
  void forgetTextureBindings();
  static constexpr std::uint32_t kUnknownBinding = 0xFFFFFFFFu;

  // ---- the view
  // Makes the view's GL context current (false, said on standard output,
  // when that fails).
  bool makeCurrent();
  // Presents the frame.
  bool swap();
  // Binds program 0 and the screen's frame buffer, the cache in step.
  void unbind();

  // ---- render targets
  // Draws into the frame buffer from now on.
  void setFrameBuffer(FrameBuffer& frameBuffer);
  // Draws into the screen's frame buffer from now on.
  void setBackFrameBuffer();
  // The frame buffer drawn into; null for the screen's.
  FrameBuffer* currentFrameBuffer() const { return current_; }
  // A new frame buffer owned by the context (left bound, the current target
  // unchanged); null when it cannot be made as configured.
  FrameBuffer* addFrameBuffer(const FrameBufferConfig& config);
  // Destroys one of its frame buffers (the screen's becomes current if it
  // was).
  void removeFrameBuffer(FrameBuffer* frameBuffer);
  std::int32_t frameBufferCount() const { return frameBuffers_.count; }

  // ---- per-context tables
  BitmapManager& bitmapManager() { return bitmaps_; }
  MaterialManager& materialManager() { return *materials_; }
  // The effect materials' shared GLSL shaders and programs on this context.
  GlslManager& glslManager() { return glsl_; }
  DynamicArray<SimpleMeshSurfaceManagerNode>& simpleMeshNodes() { return simpleMeshNodes_; }
  // Grows the node table to simpleMeshSurfaceRepository's slot count (new
  // nodes zero); never shrinks it.
  void updateManagers();

  // ---- capabilities and buffers
  bool hasMapBuffer() const { return mapBuffer_; }
  bool hasAnisotropicFiltering() const { return anisotropic_; }
  // S3TC (DXT1, DXT3, DXT5) and PVRTC compressed textures.
  bool hasS3tc() const { return s3tc_; }
  bool hasPvrtc() const { return pvrtc_; }
  // 32-bit indices in glDrawElements (GL_OES_element_index_uint).
  bool hasElementIndexUint() const { return elementIndexUint_; }
  // Write access to `bytes` bytes from `offset` of the buffer bound to the
  // target: mapped when GL_OES_mapbuffer is there and the driver maps it,
  // else the scratch buffer, which unmapBuffer hands to glBufferSubData at
  // that offset. Null when the size is not positive or beyond the scratch
  // buffer, the offset negative, or a mapping is already open.
  void* mapBuffer(std::uint32_t target, std::int32_t bytes, std::int32_t offset = 0);
  // Ends the access; false when the driver reports the mapped contents lost
  // or nothing was open.
  bool unmapBuffer(std::uint32_t target);
  std::int32_t scratchBufferCapacity() const { return scratchCapacity_; }

  // GL element array buffer of kQuadIndexCount indices: quad q is drawn as
  // 4q, 4q+1, 4q+2, 4q+3, 4q+2, 4q+1.
  std::uint32_t quadIndexBuffer() const { return quadIndexBuffer_; }
  static void fillQuadIndices(std::uint16_t* indices);

  // Set by whoever knows how the device is held; 0 from the start.
  DisplayOrientation orientation = 0;

  // Every live context (main thread).
  static const DynamicArray<GraphicsContext*>& all();
  // A number no other context of this process had; tells a live context from
  // a later one made at the same address.
  std::uint64_t serial() const { return serial_; }
  static bool isAlive(const GraphicsContext* context, std::uint64_t serial);

 private:
  void readExtensions();
  void selectUnit(std::int32_t unit);

  Display& display_;
  BitmapManager bitmaps_;
  GlslManager glsl_;
  std::unique_ptr<MaterialManager> materials_;
  DynamicArray<SimpleMeshSurfaceManagerNode> simpleMeshNodes_;
  FrameBuffer* current_ = nullptr;
  DynamicArray<FrameBuffer*> frameBuffers_;
  GlView* view_ = nullptr;
  bool mapBuffer_ = false;
  bool anisotropic_ = false;
  bool s3tc_ = false;
  bool pvrtc_ = false;
  bool elementIndexUint_ = false;
  std::uint8_t* scratch_ = nullptr;
  std::int32_t scratchCapacity_ = 0;
  // Bytes of the scratch buffer handed out by the open mapBuffer, 0 when
  // none is open.
  std::int32_t scratchCursor_ = 0;
  std::int32_t scratchOffset_ = 0;
  // A driver mapping is open.
  bool mapped_ = false;
  std::uint32_t quadIndexBuffer_ = 0;
  std::int32_t activeUnit_ = -1;
  std::uint32_t textures_[kCachedTextureUnits];
  std::uint64_t serial_;
};

}  // namespace Jy

/*
 * Implements GraphicsContext over the window's GL view. It keeps a registry of live contexts with
 * serial numbers, so that destructors running late can tell whether a context still exists. It
 * reads the extension string once, and it mirrors GL state (culling, depth, blending, vertex
 * arrays, program, texture bindings) in fields so that setters call GL only when a value changes;
 * syncCachedStates pushes the cached values back after GL state was changed behind the cache. It
 * also owns the frame buffers it makes, one shared quad index buffer, and a buffer-mapping path
 * that falls back to a scratch copy when the driver maps nothing.
 */
#include "jy/render/GraphicsContext.h"

#include <bit>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/render/GlApi.h"
#include "jy/render/GlView.h"

namespace Jy {

GlView* gWindow = nullptr;

namespace {

// Never destroyed: textures released by the registries' own destructors at
// exit still ask it whether their contexts live.
DynamicArray<GraphicsContext*>& liveContexts() {
  static auto* contexts = new DynamicArray<GraphicsContext*>();
  return *contexts;
}

// Serials start at 1 and only grow, so a later context at a reused address carries a different
// serial and 0 matches no context.
std::uint64_t nextSerial = 1;

// Whole tokens of a space-separated list, compared by length and bytes.
bool listHas(const char* list, const char* name) {
  // Matches whole tokens only: for the list "GL_X GL_Y" and name "GL_Y", "GL_X" has the same
  // length but other bytes, and the last token matches. The name "GL" matches neither, because the
  // lengths differ. An empty list ends at once.
  const std::size_t length = std::strlen(name);
  for (const char* at = list; *at != '\0';) {
    const char* end = std::strchr(at, ' ');
    const std::size_t tokenLength = end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
    if (tokenLength == length && std::memcmp(at, name, length) == 0) return true;
    if (end == nullptr) break;
    at = end + 1;
  }
  return false;
}

void setEnabled(GLenum capability, bool enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

// ---------------------------------------------------------------- context

GraphicsContext::GraphicsContext(Display& display)
    : display_(display), bitmaps_(*this), view_(gWindow), serial_(nextSerial++) {
  // The context needs the host's window, and without one it stops the program.
  if (view_ == nullptr) JY_FATAL("no window to draw in");
  // kUnknownBinding marks a unit whose binding the cache does not know, so the first bind on each
  // unit reaches GL.
  for (std::uint32_t& texture : textures_) texture = kUnknownBinding;
  liveContexts().add(this);
  // Pads the mesh-node table up to the repository's slot count.
  updateManagers();

  // The window's view: it owns the GL context, which is current from here on.
  view_->setDisplay(&display_);
  view_->setAutoresizesSurface(true);
  view_->makeCurrent();

  readExtensions();
  // Without the mapbuffer extension every mapBuffer falls back to the scratch buffer, so the
  // buffer is allocated here; otherwise it is allocated on the first map the driver refuses.
  if (!mapBuffer_) {
    scratch_ = new std::uint8_t[kScratchBufferBytes];
    scratchCapacity_ = kScratchBufferBytes;
  }
  // Pushes the cached fields into GL, so that the cache and GL agree before the first draw.
  syncCachedStates();

  materials_ = std::make_unique<MaterialManager>(*this);

  // One static index buffer of kQuadCount quads, each drawn as the two triangles (v, v+1, v+2) and
  // (v+3, v+2, v+1); the client copy is freed once it is uploaded.
  auto* indices = new std::uint16_t[kQuadIndexCount];
  fillQuadIndices(indices);
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexCount * static_cast<GLsizeiptr>(sizeof(std::uint16_t)),
               indices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  delete[] indices;
  quadIndexBuffer_ = buffer;
}

GraphicsContext::~GraphicsContext() {
  // Materials are released first, while the frame buffers and the live-list entry are still here.
  materials_.reset();
  for (FrameBuffer* frameBuffer : frameBuffers_) delete frameBuffer;
  frameBuffers_.destroy();
  // A window still installed is still alive; one that was taken down has
  // taken its GL context and everything in it along.
  if (gWindow == view_) {
    if (view_->makeCurrent() && quadIndexBuffer_ != 0) glDeleteBuffers(1, &quadIndexBuffer_);
    // A view already handed to another display is left as it is.
    if (view_->display() == &display_) view_->setDisplay(nullptr);
  }
  delete[] scratch_;
  // The context is taken off the list last, so objects destroyed above still see it as alive.
  DynamicArray<GraphicsContext*>& contexts = liveContexts();
  for (std::int32_t i = 0; i < contexts.count; ++i) {
    if (contexts[i] == this) {
      contexts.removeAt(i);
      break;
    }
  }
}

const DynamicArray<GraphicsContext*>& GraphicsContext::all() { return liveContexts(); }

// A matching pointer with another serial is a newer context at a reused address, which gives
// false.
bool GraphicsContext::isAlive(const GraphicsContext* context, std::uint64_t serial) {
  for (const GraphicsContext* live : liveContexts()) {
    if (live == context) return live->serial_ == serial;
  }
  return false;
}

void GraphicsContext::readExtensions() {
  mapBuffer_ = false;
  anisotropic_ = false;
  s3tc_ = false;
  pvrtc_ = false;
  elementIndexUint_ = false;
  // A null extension string leaves every flag false.
  const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (list == nullptr) return;
  mapBuffer_ = listHas(list, "GL_OES_mapbuffer");
  anisotropic_ = listHas(list, "GL_EXT_texture_filter_anisotropic");
  s3tc_ = listHas(list, "GL_EXT_texture_compression_s3tc");
  pvrtc_ = listHas(list, "GL_IMG_texture_compression_pvrtc");
  elementIndexUint_ = listHas(list, "GL_OES_element_index_uint");
}

void GraphicsContext::fillQuadIndices(std::uint16_t* indices) {
  // E.g. quad 1 starts at vertex 4 and gets the indices 4, 5, 6, 7, 6, 5.
  for (std::int32_t q = 0; q < kQuadCount; ++q) {
    const auto v = static_cast<std::uint16_t>(4 * q);
    std::uint16_t* out = indices + 6 * q;
    out[0] = v;
    out[1] = static_cast<std::uint16_t>(v + 1);
    out[2] = static_cast<std::uint16_t>(v + 2);
    out[3] = static_cast<std::uint16_t>(v + 3);
    out[4] = static_cast<std::uint16_t>(v + 2);
    out[5] = static_cast<std::uint16_t>(v + 1);
  }
}

// ---------------------------------------------------------------- state cache

void GraphicsContext::syncCachedStates() {
  // Sets every cached state in GL, whatever GL holds now; blendFunction packs the source factor in
  // the high 16 bits and the destination factor in the low 16.
  setEnabled(GL_CULL_FACE, cullingEnabled);
  glCullFace(cullFace);
  setEnabled(GL_DEPTH_TEST, depthTestEnabled);
  glDepthMask(depthWritesEnabled ? GL_TRUE : GL_FALSE);
  setEnabled(GL_BLEND, blendingEnabled);
  glBlendFunc(blendFunction >> 16, blendFunction & 0xFFFFu);
  // All 16 arrays are set, which matches the 16-bit mask setVertexAttribArrayEnable keeps.
  for (GLuint i = 0; i < 16; ++i) {
    if ((vertexAttribArrays >> i & 1u) != 0) {
      glEnableVertexAttribArray(i);
    } else {
      glDisableVertexAttribArray(i);
    }
  }
  // The program is recorded as 0 without a GL call, so the next useProgram with a nonzero name
  // reaches GL; the texture bindings become unknown for the same reason.
  program = 0;
  forgetTextureBindings();
}

void GraphicsContext::setFaceCulling_(FaceCulling mode) {
  // none only disables culling; the cached cull face stays for the next enable.
  switch (mode) {
    case FaceCulling::none:
      if (cullingEnabled) {
        glDisable(GL_CULL_FACE);
        cullingEnabled = false;
      }
      return;
    case FaceCulling::back:
    case FaceCulling::front: {
      if (!cullingEnabled) {
        glEnable(GL_CULL_FACE);
        cullingEnabled = true;
      }
      const std::uint32_t face = mode == FaceCulling::back ? GL_BACK : GL_FRONT;
      if (cullFace != face) {
        glCullFace(face);
        cullFace = face;
      }
      return;
    }
  }
}

void GraphicsContext::setVertexAttribArrayEnable(std::uint32_t mask) {
  // Only arrays 0-15 are tracked, and higher bits are dropped. Each loop visits the set bits
  // lowest first, because x &= x - 1 clears the lowest one. E.g. with cached 0b0101 and mask
  // 0b0011, leaving is 0b0100, which disables array 2, and joining is 0b0010, which enables array
  // 1.
  mask &= 0xFFFFu;
  if (mask == vertexAttribArrays) return;
  for (std::uint32_t leaving = vertexAttribArrays & ~mask; leaving != 0; leaving &= leaving - 1) {
    glDisableVertexAttribArray(static_cast<GLuint>(std::countr_zero(leaving)));
  }
  for (std::uint32_t joining = mask & ~vertexAttribArrays; joining != 0; joining &= joining - 1) {
    glEnableVertexAttribArray(static_cast<GLuint>(std::countr_zero(joining)));
  }
  vertexAttribArrays = mask;
}

void GraphicsContext::setDepthTest(bool enabled) {
  if (enabled == depthTestEnabled) return;
  setEnabled(GL_DEPTH_TEST, enabled);
  depthTestEnabled = enabled;
}

void GraphicsContext::setDepthWrites(bool enabled) {
  if (enabled == depthWritesEnabled) return;
  glDepthMask(enabled ? GL_TRUE : GL_FALSE);
  depthWritesEnabled = enabled;
}

void GraphicsContext::setBlending(bool enabled) {
  if (enabled == blendingEnabled) return;
  setEnabled(GL_BLEND, enabled);
  blendingEnabled = enabled;
}

void GraphicsContext::setBlendFunction(std::uint32_t source, std::uint32_t destination) {
  // E.g. GL_SRC_ALPHA (0x0302) and GL_ONE_MINUS_SRC_ALPHA (0x0303) pack to 0x03020303.
  const std::uint32_t packed = (source & 0xFFFFu) << 16 | (destination & 0xFFFFu);
  if (packed == blendFunction) return;
  glBlendFunc(source & 0xFFFFu, destination & 0xFFFFu);
  blendFunction = packed;
}

void GraphicsContext::useProgram(std::uint32_t name) {
  if (name == program) return;
  glUseProgram(name);
  program = name;
}

void GraphicsContext::selectUnit(std::int32_t unit) {
  // activeUnit_ is -1 after forgetTextureBindings, which equals no unit, so the next select calls
  // GL.
  if (unit == activeUnit_) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  activeUnit_ = unit;
}

void GraphicsContext::bindTexture(std::int32_t unit, std::uint32_t texture) {
  // Units from 0 to kCachedTextureUnits - 1 are cached; any other unit stops the program.
  if (unit < 0 || unit >= kCachedTextureUnits) JY_FATAL("texture unit out of range");
  if (textures_[unit] == texture) return;
  selectUnit(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  textures_[unit] = texture;
}

void GraphicsContext::bindTexture(std::int32_t unit, std::uint32_t target, std::uint32_t texture) {
  if (unit < 0 || unit >= kCachedTextureUnits) JY_FATAL("texture unit out of range");
  selectUnit(unit);
  // The cache holds one 2D name per unit, so a non-2D target is bound without caching and marks
  // the unit unknown; the unit is selected first in both cases.
  if (target != GL_TEXTURE_2D) {
    glBindTexture(target, texture);
    textures_[unit] = kUnknownBinding;
    return;
  }
  if (textures_[unit] == texture) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  textures_[unit] = texture;
}

std::uint32_t GraphicsContext::boundTexture(std::int32_t unit) const {
  if (unit < 0 || unit >= kCachedTextureUnits) JY_FATAL("texture unit out of range");
  return textures_[unit];
}

void GraphicsContext::forgetTexture(std::uint32_t texture) {
  // GL unbinds a deleted texture from every unit; the cache follows.
  for (std::uint32_t& bound : textures_) {
    if (bound == texture) bound = 0;
  }
}

void GraphicsContext::bindTextureOnActiveUnit(std::uint32_t texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // When the active unit is unknown the bind cannot be attributed to a unit, so every unit is
  // forgotten.
  if (activeUnit_ >= 0) {
    textures_[activeUnit_] = texture;
  } else {
    forgetTextureBindings();
  }
}

void GraphicsContext::forgetTextureBindings() {
  for (std::uint32_t& bound : textures_) bound = kUnknownBinding;
  activeUnit_ = -1;
}

// ---------------------------------------------------------------- view and targets

bool GraphicsContext::makeCurrent() { return view_->makeCurrent(); }

bool GraphicsContext::swap() { return view_->swap(); }

// Calls glUseProgram(0) directly rather than through useProgram, so GL is reset even when the
// cache already reads 0.
void GraphicsContext::unbind() {
  glUseProgram(0);
  program = 0;
  setBackFrameBuffer();
}

void GraphicsContext::setFrameBuffer(FrameBuffer& frameBuffer) {
  // Graphics::windowViewport reads this target's height to flip viewports.
  current_ = &frameBuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.frameBuffer());
}

void GraphicsContext::setBackFrameBuffer() {
  // With no current target, viewports flip against the display's height.
  current_ = nullptr;
  view_->setBackFrameBuffer();
}

FrameBuffer* GraphicsContext::addFrameBuffer(const FrameBufferConfig& config) {
  auto* frameBuffer = new FrameBuffer();
  // On a failed initialize the buffer is deleted and null is returned; only initialised buffers
  // enter the list that the destructor deletes.
  if (!frameBuffer->initialize(*this, config)) {
    delete frameBuffer;
    return nullptr;
  }
  frameBuffers_.add(frameBuffer);
  return frameBuffer;
}

// A pointer not in the list is ignored. Removing the current target binds the screen first, so
// current_ does not point at a deleted buffer.
void GraphicsContext::removeFrameBuffer(FrameBuffer* frameBuffer) {
  for (std::int32_t i = 0; i < frameBuffers_.count; ++i) {
    if (frameBuffers_.items[i] != frameBuffer) continue;
    if (current_ == frameBuffer) setBackFrameBuffer();
    frameBuffers_.removeAt(i);
    delete frameBuffer;
    return;
  }
}

// ---------------------------------------------------------------- tables and buffers

void GraphicsContext::updateManagers() {
  const std::int32_t slots = simpleMeshSurfaceRepository.slotCount();
  // Grows only: the table is padded with default nodes up to the slot count and is not shrunk.
  if (simpleMeshNodes_.count >= slots) return;
  simpleMeshNodes_.reserve(slots);
  while (simpleMeshNodes_.count < slots) simpleMeshNodes_.add();
}

void* GraphicsContext::mapBuffer(std::uint32_t target, std::int32_t bytes, std::int32_t offset) {
  // One mapping at a time: a pending driver mapping or scratch write refuses another, and so do
  // non-positive sizes and negative offsets.
  if (mapped_ || scratchCursor_ != 0 || bytes <= 0 || offset < 0) return nullptr;
  if (mapBuffer_ && glApi.MapBufferOES != nullptr) {
    // The driver maps the whole buffer write-only, and the offset is added to the returned
    // pointer.
    if (void* mapped = glMapBufferOES(target, GL_WRITE_ONLY_OES)) {
      mapped_ = true;
      return static_cast<std::uint8_t*>(mapped) + offset;
    }
  }
  // The driver maps nothing: write into the scratch buffer instead.
  if (scratch_ == nullptr) {
    scratch_ = new std::uint8_t[kScratchBufferBytes];
    scratchCapacity_ = kScratchBufferBytes;
  }
  // A request larger than the scratch capacity fails; the returned pointer is the buffer's start,
  // and the offset is applied at upload.
  if (bytes > scratchCapacity_) return nullptr;
  scratchCursor_ = bytes;
  scratchOffset_ = offset;
  return scratch_;
}

bool GraphicsContext::unmapBuffer(std::uint32_t target) {
  if (mapped_) {
    mapped_ = false;
    // The driver path reports GL's own unmap result.
    return glUnmapBufferOES(target) == GL_TRUE;
  }
  // With nothing mapped and nothing pending, unmapping gives false.
  if (scratchCursor_ == 0) return false;
  // The scratch bytes go to the buffer bound to target now, at the stored offset; e.g.
  // mapBuffer(target, 256, 1024) followed by unmapBuffer uploads 256 bytes at offset 1024.
  glBufferSubData(target, scratchOffset_, scratchCursor_, scratch_);
  scratchCursor_ = 0;
  return true;
}

}  // namespace Jy

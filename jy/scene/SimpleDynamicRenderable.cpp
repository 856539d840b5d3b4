/*
 * Runs a dynamic renderable's GL side: it lays out vertex elements, creates and deletes
 * per-context buffers, maps them for writing and draws from them. Each of the three buffer sets
 * has a slot in the context's simple-mesh table, taken by the constructor. Each slot's words hold
 * an upload count, buffer names and byte sizes. upload creates the buffers only when the counts go
 * from zero to one, and removeFrom deletes them when they drop back to zero. lock and unlock work
 * on currentSet, while render reads drawnSet, so the set being written can differ from the set the
 * GPU reads.
 */
#include "jy/scene/SimpleDynamicRenderable.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "jy/base/Fatal.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/PassParameters.h"
#include "jy/scene/Scene.h"

namespace Jy {

namespace {

// Words of a buffer set's entry in a context's buffer table.
constexpr int wordUploads = 0;
// Stream names take words 1 and 2, and their byte sizes take words 3 and 4, one word for each of
// the maxStreams streams.
constexpr int wordStream0 = 1;
constexpr int wordStreamSize0 = 3;
// The index buffer's name and byte size, used only when indexType is not indexNone.
constexpr int wordIndices = 12;
constexpr int wordIndexSize = 13;

// Indexed by PrimitiveKind, whose enumerators run in this order from 0 to 5, so render may index
// it only after checking that kind is at most triangleStrip.
constexpr GLenum kModes[6] = {GL_POINTS,    GL_LINES,        GL_LINE_STRIP,
                              GL_TRIANGLES, GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP};

}  // namespace

// Each of the three slots_ entries is given its own repository slot here. These slots are what
// words() later looks up in a context, so they must exist before any upload.
SimpleDynamicRenderable::SimpleDynamicRenderable() {
  // The node's renderable is itself, counted once more so that the link
  // never frees the node.
  Fp::Renderable::referenceCount = 1;
  renderable = static_cast<Fp::Renderable*>(this);
  for (std::int32_t& s : slots_) s = simpleMeshSurfaceRepository.add(*this);
}

SimpleDynamicRenderable::~SimpleDynamicRenderable() {
  // The node's link to itself is cut before the slots go.
  renderable = nullptr;
  for (const std::int32_t s : slots_) simpleMeshSurfaceRepository.remove(s);
}

// The offset is the largest end of any element declared so far, not the end of the last one. For
// example, an element at offset 0 whose type takes 12 bytes is followed by one at offset 12. The
// new element always gets stream 0.
std::uint32_t SimpleDynamicRenderable::addVertexElement(VertexElementType type, VertexElementUsage usage,
                                                        std::int32_t usageIndex) {
  if (elementCount_ == maxElements) JY_FATAL("a dynamic renderable takes 16 vertex elements at most");
  if (!isKnownVertexElementType(static_cast<std::uint32_t>(type)))
    JY_FATAL("unknown vertex element type for a dynamic renderable");
  std::uint32_t offset = 0;
  // An empty layout gives offset 0.
  for (std::int32_t i = 0; i < elementCount_; ++i)
    offset = std::max(offset, elements_[i].offset + vertexElementBytes(elements_[i].type));
  Element& e = elements_[elementCount_++];
  e.type = static_cast<std::uint32_t>(type);
  e.offset = offset;
  e.stream = 0;
  e.declared = 1;
  e.usage = static_cast<std::uint8_t>(usage);
  e.usageIndex = static_cast<std::uint8_t>(usageIndex);
  return offset;
}

// Numbers are handed out in order, 0 and then 1. A stride of 0 is accepted.
std::int32_t SimpleDynamicRenderable::addStream(std::int32_t stride) {
  if (streamCount_ == maxStreams) JY_FATAL("a dynamic renderable takes two streams at most");
  if (stride < 0) JY_FATAL("negative stride for a dynamic renderable stream");
  strides_[streamCount_] = stride;
  return streamCount_++;
}

std::uint32_t* SimpleDynamicRenderable::words(GraphicsContext& context, std::int32_t set) const {
  const std::int32_t s = slots_[set];
  // A slot the context's table has not grown to yet gives null. Callers treat that as "not
  // uploaded here".
  return s < context.simpleMeshNodes().count ? context.simpleMeshNodes().items[s].words : nullptr;
}

std::uint32_t* SimpleDynamicRenderable::uploadedWords(GraphicsContext& context, std::int32_t set) const {
  std::uint32_t* w = words(context, set);
  if (w == nullptr) JY_FATAL("dynamic renderable slots missing from the context's table");
  return w;
}

// The flag is only passed on to the base class.
void SimpleDynamicRenderable::upload(GraphicsContext& context, bool flag) {
  RenderableSurface::upload(context, flag);
  currentSet = 0;
  std::uint32_t before = 0;
  // Every set's upload count goes up, and before keeps the last set's old value. A value of zero
  // means this is the context's first upload, so the buffers are created below. Later calls only
  // count.
  for (std::int32_t set = 0; set < bufferSets; ++set) before = uploadedWords(context, set)[wordUploads]++;
  if (before != 0) return;
  // A negative vertexCount sizes the buffers as empty. For example, 100 vertices at a stride of 24
  // give 2400 bytes per stream.
  const auto vertices = static_cast<GLsizeiptr>(std::max(vertexCount, 0));
  for (std::int32_t set = 0; set < bufferSets; ++set) {
    std::uint32_t* w = uploadedWords(context, set);
    GLuint names[maxStreams] = {};
    // The buffers are filled with no data (nullptr) and GL_STREAM_DRAW; the contents arrive
    // through lock and unlock.
    glGenBuffers(streamCount_, names);
    for (std::int32_t j = 0; j < streamCount_; ++j) {
      const GLsizeiptr bytes = vertices * strides_[j];
      glBindBuffer(GL_ARRAY_BUFFER, names[j]);
      glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
      w[wordStream0 + j] = names[j];
      w[wordStreamSize0 + j] = static_cast<std::uint32_t>(bytes);
    }
    if (indexType != indexNone) {
      // indexType times 2 is the bytes per index: index16 (1) gives 2 and index32 (2) gives 4. So
      // 300 indices of index16 take 600 bytes.
      const GLsizeiptr bytes = static_cast<GLsizeiptr>(std::max(indexCount, 0)) * indexType * 2;
      GLuint buffer = 0;
      glGenBuffers(1, &buffer);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
      w[wordIndices] = buffer;
      w[wordIndexSize] = static_cast<std::uint32_t>(bytes);
    }
  }
  // Unbinding leaves no buffer of this node bound for whatever GL code runs next.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SimpleDynamicRenderable::removeFrom(GraphicsContext& context) {
  RenderableSurface::removeFrom(context);
  // A context that never took the slots has nothing to release.
  if (words(context, bufferSets - 1) == nullptr) return;
  std::uint32_t last = 0;
  for (std::int32_t set = 0; set < bufferSets; ++set) {
    // A count already at zero stays at zero, so a removal without a matching upload does not wrap
    // the count.
    std::uint32_t& uploads = uploadedWords(context, set)[wordUploads];
    last = uploads;
    if (uploads != 0) --uploads;
  }
  // Only the removal that brought the last set's count from 1 to 0 deletes the buffers. Earlier
  // removals only count down.
  if (last != 1) return;
  for (std::int32_t set = 0; set < bufferSets; ++set) {
    std::uint32_t* w = uploadedWords(context, set);
    GLuint names[maxStreams] = {};
    for (std::int32_t j = 0; j < streamCount_; ++j) {
      names[j] = w[wordStream0 + j];
      // Names and sizes are zeroed so that lock, unlock and render see the buffers as gone.
      w[wordStream0 + j] = 0;
      w[wordStreamSize0 + j] = 0;
    }
    glDeleteBuffers(streamCount_, names);
    if (w[wordIndices] != 0) {
      const GLuint buffer = w[wordIndices];
      glDeleteBuffers(1, &buffer);
      w[wordIndices] = 0;
      w[wordIndexSize] = 0;
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Maps the whole buffer, sized from its size word. A name word of 0 (never created or already
// deleted) gives null without touching GL.
void* SimpleDynamicRenderable::lock(GraphicsContext& context, std::uint32_t target, int nameWord,
                                    int sizeWord) {
  std::uint32_t* w = words(context, currentSet);
  if (w == nullptr || w[nameWord] == 0) return nullptr;
  glBindBuffer(target, w[nameWord]);
  // The buffer stays bound after mapping; unlock binds it again before unmapping it.
  return context.mapBuffer(target, static_cast<std::int32_t>(w[sizeWord]));
}

bool SimpleDynamicRenderable::unlock(GraphicsContext& context, std::uint32_t target, int nameWord) {
  std::uint32_t* w = words(context, currentSet);
  if (w == nullptr || w[nameWord] == 0) return false;
  glBindBuffer(target, w[nameWord]);
  // kept is what mapBuffer's counterpart reports. The binding is then cleared whatever the result.
  const bool kept = context.unmapBuffer(target);
  glBindBuffer(target, 0);
  return kept;
}

void* SimpleDynamicRenderable::lockVertexStream(GraphicsContext& context, std::int32_t stream) {
  // A stream number outside the declared streams gives null rather than reading another word of
  // the entry.
  if (stream < 0 || stream >= streamCount_) return nullptr;
  return lock(context, GL_ARRAY_BUFFER, wordStream0 + stream, wordStreamSize0 + stream);
}

bool SimpleDynamicRenderable::unlockVertexStream(GraphicsContext& context, std::int32_t stream) {
  if (stream < 0 || stream >= streamCount_) return false;
  return unlock(context, GL_ARRAY_BUFFER, wordStream0 + stream);
}

void* SimpleDynamicRenderable::lockIndexStream(GraphicsContext& context) {
  return lock(context, GL_ELEMENT_ARRAY_BUFFER, wordIndices, wordIndexSize);
}

bool SimpleDynamicRenderable::unlockIndexStream(GraphicsContext& context) {
  return unlock(context, GL_ELEMENT_ARRAY_BUFFER, wordIndices);
}

void SimpleDynamicRenderable::render(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                     std::uint32_t passArgument) const {
  // A drawCount outside 0..maxDraws would index past draws, so it stops here before any record is
  // read.
  if (drawCount < 0 || drawCount > maxDraws) JY_FATAL("a dynamic renderable draws two records at most");
  bool any = false;
  for (std::int32_t d = 0; d < drawCount; ++d) any = any || draws[d].count != 0;
  if (!any) return;
  GraphicsContext& context = graphics.context();
  // The set may be one written two frames earlier when previousSet is true: (currentSet + 2) % 3,
  // for example set 2 when currentSet is 0.
  const std::uint32_t* w = words(context, drawnSet());
  // Never uploaded to this context: nothing to draw from.
  if (w == nullptr || w[wordUploads] == 0) return;
  // Without the extension, GL ES 2 cannot draw GL_UNSIGNED_INT indices. logOnce keeps a skipped
  // draw each frame from repeating the message.
  if (indexType == index32 && !context.hasElementIndexUint()) {
    static bool logged = false;
    logOnce(logged,
            "32-bit indices need GL_OES_element_index_uint: dynamic renderables using them are not drawn");
    return;
  }
  // Every record stays within what the buffers hold.
  const std::uint64_t held = indexType == indexNone ? static_cast<std::uint64_t>(std::max(vertexCount, 0))
                                                    : static_cast<std::uint64_t>(std::max(indexCount, 0));
  for (std::int32_t d = 0; d < drawCount; ++d) {
    if (draws[d].kind > triangleStrip) JY_FATAL("dynamic renderable primitive kind above 5");
    // The sum is taken in 64 bits so that a huge first cannot wrap past the check. For example,
    // with 300 indices, first 250 and count 60 reach 310 and stop.
    if (std::uint64_t{draws[d].first} + draws[d].count > held)
      JY_FATAL("dynamic renderable draw beyond its uploaded counts");
  }

  // Gathers one bit per attribute location that gets a pointer. Only these arrays end up enabled.
  std::uint32_t mask = 0;
  for (std::int32_t j = 0; j < streamCount_; ++j) {
    // Pointers set below take their data from the buffer bound here, so each stream's buffer is
    // bound before its elements.
    glBindBuffer(GL_ARRAY_BUFFER, w[wordStream0 + j]);
    for (std::int32_t i = 0; i < elementCount_; ++i) {
      const Element& e = elements_[i];
      // Only the elements declared on this stream take its stride and buffer.
      if (e.stream != j) continue;
      int attribute = 0;
      GLint size = 0;
      GLenum type = GL_FLOAT;
      bool normalised = false;
      switch (static_cast<VertexElementUsage>(e.usage)) {
        case VertexElementUsage::Position:
          attribute = PassParameters_::attributePos;
          size = 3;
          break;
        case VertexElementUsage::TexCoord:
          // Texture coordinate sets above 7 share attribute tex0 + 7. A type other than UByte4N or
          // Float2 leaves size at 0, and the element is skipped.
          attribute = PassParameters_::attributeTex0 + std::min<int>(e.usageIndex, 7);
          if (e.type == static_cast<std::uint32_t>(VertexElementType::UByte4N)) {
            size = 4;
            type = GL_UNSIGNED_BYTE;
            normalised = true;
          } else if (e.type == static_cast<std::uint32_t>(VertexElementType::Float2)) {
            size = 2;
          }
          break;
        case VertexElementUsage::Color:
          attribute = PassParameters_::attributeColor;
          size = 4;
          type = GL_UNSIGNED_BYTE;
          normalised = true;
          break;
        default:
          JY_FATAL("dynamic renderable element usage that cannot be drawn");
      }
      // A program without the attribute takes nothing from the element.
      const std::int16_t location = pass != nullptr ? pass->attributes[attribute] : -1;
      // Nor is an array enabled that no pointer was set for: it would read
      // whatever the last draw left there.
      if (location < 0 || size == 0) continue;
      // A location of 32 or more would shift past the 32-bit mask.
      mask |= 1u << location;
      glVertexAttribPointer(static_cast<GLuint>(location), size, type, normalised ? GL_TRUE : GL_FALSE,
                            strides_[j],
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(e.offset)));
    }
  }
  graphics.setVertexAttribArrayEnable(mask);
  // Indexed draws read from the element buffer bound here, at the offsets computed below.
  if (indexType != indexNone) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, w[wordIndices]);
  // The pass and material state are set only after the attribute arrays, just before drawing.
  if (Material* m = material()) m->setPass(graphics, pass, matrices, passArgument);
  for (std::int32_t d = 0; d < drawCount; ++d) {
    const DrawRecord& r = draws[d];
    const GLenum mode = kModes[r.kind];
    const auto count = static_cast<GLsizei>(r.count);
    if (indexType == indexNone) {
      glDrawArrays(mode, static_cast<GLint>(r.first), count);
    } else {
      // The byte offset into the index buffer: for example, first 10 with index16 starts at byte
      // 20.
      const std::uintptr_t offset = std::uintptr_t{r.first} * (indexType == index16 ? 2u : 4u);
      glDrawElements(mode, count, indexType == index16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(offset));
    }
  }
  // Unbinds what this draw bound, so later GL calls do not write into these buffers.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (indexType != indexNone) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SimpleDynamicRenderable::removeSurface(std::int32_t) {
  JY_FATAL("a dynamic renderable's surface cannot be removed");
}

void SimpleDynamicRenderable::getBoundingSphere(const Fp::Space&, BoundingSphere_float&) const {
  JY_FATAL("a dynamic renderable has no bounding sphere");
}

float SimpleDynamicRenderable::intersectSegmentMin(const Fp::Space&, const Point3_float&,
                                                   const Vector3_float&,
                                                   const Fp::RenderableSurface*&) const {
  JY_FATAL("a dynamic renderable cannot be hit");
  return 2.0f;
}

}  // namespace Jy

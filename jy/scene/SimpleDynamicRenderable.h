#pragma once

// A scene node whose geometry the application writes every frame straight
// into GL buffers (text laid out at run time, say). It is a transform node
// that is its own renderable with one surface, so a scene takes it like any
// model node. The application declares the vertex layout and the counts,
// uploads once per context, and then every frame moves to the next of three
// buffer sets, locks, fills and unlocks its buffers and says what to draw:
// the GPU may still read the two sets written before.
//
// Misuse by the application (too many elements, streams or draw records, a
// primitive kind above 5, an element usage the drawing cannot feed, draws
// beyond the uploaded counts) is a fatal stop.

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/render/Material.h"
#include "jy/render/SimpleMeshSurfaceRepository.h"
#include "jy/scene/MultiStreamStaticMesh.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Space.h"

namespace Jy {

class SimpleDynamicRenderable : public Fp::Transformable,
                                public Fp::Renderable,
                                public Fp::RenderableSurface,
                                private SimpleMeshSurfaceManager {
 public:
  static constexpr std::int32_t maxElements = 16;
  static constexpr std::int32_t maxStreams = 2;
  static constexpr std::int32_t maxDraws = 2;
  static constexpr std::int32_t bufferSets = 3;

  // Index types.
  static constexpr std::int32_t indexNone = 0;
  static constexpr std::int32_t index16 = 1;
  static constexpr std::int32_t index32 = 2;

  // Primitive kinds: points, lines, line strip, triangles, triangle fan,
  // triangle strip.
  enum PrimitiveKind : std::uint32_t { points, lines, lineStrip, triangles, triangleFan, triangleStrip };

  struct Element {
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    std::uint8_t stream = 0;
    std::uint8_t declared = 0;
    std::uint8_t usage = 0;
    std::uint8_t usageIndex = 0;
  };
  // first is the first vertex, or the first index when indexed.
  struct DrawRecord {
    std::uint32_t kind = triangles;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  SimpleDynamicRenderable();
  ~SimpleDynamicRenderable() override;

  // The new element's byte offset in stream 0: right behind the elements
  // declared before.
  std::uint32_t addVertexElement(VertexElementType type, VertexElementUsage usage, std::int32_t usageIndex);
  // The new stream's number; stride is the byte size of one of its
  // vertices.
  std::int32_t addStream(std::int32_t stride);

  const Element* elements() const { return elements_; }
  std::int32_t elementCount() const { return elementCount_; }
  std::int32_t streamCount() const { return streamCount_; }
  std::int32_t streamStride(std::int32_t stream) const { return strides_[stream]; }
  // The repository slot of a buffer set.
  std::int32_t slot(std::int32_t set) const { return slots_[set]; }
  // The set render draws from.
  std::int32_t drawnSet() const { return previousSet ? (currentSet + 2) % bufferSets : currentSet; }

  // Set by the application: the counts and index type before upload, the
  // set it writes, and after writing, what to draw.
  std::int32_t vertexCount = 0;
  std::int32_t indexType = indexNone;
  std::int32_t indexCount = 0;
  std::int32_t currentSet = 0;
  DrawRecord draws[maxDraws];
  std::int32_t drawCount = 0;
  // Draw the set before the current one.
  bool previousSet = false;

  // Creates the three buffer sets on the context at the first upload there,
  // sized from the counts; later uploads only count. The current set
  // becomes 0.
  void upload(GraphicsContext& context, bool flag) override;
  // Deletes the three sets with the last removal from the context.
  void removeFrom(GraphicsContext& context) override;
  void freeFromMainMemory() override {}

  // Write access to a vertex stream, or the index buffer, of the current
  // set; null when the renderable is not uploaded to the context or the
  // buffer cannot be written (see GraphicsContext::mapBuffer). Each lock is
  // ended by its unlock, false when the written contents were lost.
  void* lockVertexStream(GraphicsContext& context, std::int32_t stream);
  bool unlockVertexStream(GraphicsContext& context, std::int32_t stream);
  void* lockIndexStream(GraphicsContext& context);
  bool unlockIndexStream(GraphicsContext& context);

  // Surface: one call per draw record; nothing when every record is empty.
  Material* material() const override { return material_.get(); }
  void setMaterial(Material& m) override { material_ = &m; }
  void render(Graphics& graphics, PassParameters_* pass, const float* matrices,
              std::uint32_t passArgument) const override;

  // Renderable: one surface, itself; never culled.
  std::int32_t nSurfaces() const override { return 1; }
  const Fp::RenderableSurface& surface(std::int32_t) const override { return *this; }
  Fp::RenderableSurface& surface(std::int32_t) override { return *this; }
  // Not supported: fatal stops.
  void removeSurface(std::int32_t index) override;
  void getBoundingSphere(const Fp::Space& node, BoundingSphere_float& sphere) const override;
  float intersectSegmentMin(const Fp::Space& node, const Point3_float& start, const Vector3_float& vector,
                            const Fp::RenderableSurface*& hitSurface) const override;
  int bound(const Fp::Space&, const Fp::Camera&) const override { return 1; }
  int bound(const Fp::Frustum&, const Matrix_float&) const override { return 1; }

  using Fp::Renderable::addTo;
  using Fp::Renderable::removeFrom;
  using Fp::RenderableSurface::removeFrom;
  using Fp::Transformable::addTo;
  using Fp::Transformable::removeFrom;

 private:
  // The set's entry on the context; null when the context never took the
  // slot.
  std::uint32_t* words(GraphicsContext& context, std::int32_t set) const;
  // The same for a context that has taken the slots (after its upload).
  std::uint32_t* uploadedWords(GraphicsContext& context, std::int32_t set) const;
  void* lock(GraphicsContext& context, std::uint32_t target, int nameWord, int sizeWord);
  bool unlock(GraphicsContext& context, std::uint32_t target, int nameWord);

  SharedPointer<Material> material_;
  std::int32_t slots_[bufferSets];
  Element elements_[maxElements];
  std::int32_t elementCount_ = 0;
  std::int32_t strides_[maxStreams] = {0, 0};
  std::int32_t streamCount_ = 0;
};

}  // namespace Jy

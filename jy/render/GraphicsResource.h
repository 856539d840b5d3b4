#pragma once

#include <cstdint>

namespace Jy {

class GraphicsContext;

// Base of everything that keeps objects on the GPU (textures, materials,
// surfaces, skeletons). Every operation runs on the main thread.
//
// Upload protocol: the resource has an index in its global repository, and
// each context's table for its kind has an entry there whose first word
// counts uploads to that context. upload() counts up and creates the GL
// objects (with the context current) only when the count was 0; removeFrom()
// counts down and deletes them only when it reaches 0.
class GraphicsResource {
 public:
  GraphicsResource() = default;
  GraphicsResource(const GraphicsResource&) = default;
  GraphicsResource& operator=(const GraphicsResource&) = default;
  virtual ~GraphicsResource() = default;

  // Creates or references the resource's GL objects on the context; the flag
  // is passed on to the resources it contains.
  virtual void upload(GraphicsContext& context, bool flag) = 0;
  // Releases one upload from the context; a resource not uploaded there does
  // nothing.
  virtual void removeFrom(GraphicsContext& context) = 0;
  // Drops main-memory copies of what is now on the GPU.
  virtual void freeFromMainMemory() {}

  // The number of contexts the resource is uploaded to, for the kinds that
  // keep it (textures).
  std::int32_t uploadedContexts = 0;
};

// A resource with data that changes every frame (a skeleton's joints).
class UpdateableGraphicsResource : public GraphicsResource {
 public:
  // Refreshes the GPU copy of that data on the context.
  virtual void updateOn(GraphicsContext& context) = 0;
};

}  // namespace Jy

#pragma once

namespace Jy {

class GraphicsContext;

// Base of everything that keeps objects on the GPU (textures, materials,
// models). Both operations run on the main thread with the context current.
class GraphicsResource {
 public:
  GraphicsResource() = default;
  GraphicsResource(const GraphicsResource&) = default;
  GraphicsResource& operator=(const GraphicsResource&) = default;
  virtual ~GraphicsResource() = default;

  // Creates the resource's GPU objects on the context; the flag is passed
  // through unchanged from whoever uploads.
  virtual void upload(GraphicsContext& context, bool flag) = 0;
  // Deletes them from the context; a resource not uploaded there does nothing.
  virtual void removeFrom(GraphicsContext& context) = 0;
};

}  // namespace Jy

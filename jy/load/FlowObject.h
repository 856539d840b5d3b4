#pragma once

#include <cstdint>

namespace Jy {

class LoadRepository;
class UploadRepository;

// A game state (the start-up sequence, the menus, a table), prepared on the
// switch's loader thread and run on the main thread. In order: addTo and
// initialize on the loader thread; upload and postInitialize on the main
// thread when it becomes current; removeFrom and destroy on the main thread
// when it is replaced. A state whose change fails or is stopped gets only
// destroy. Deleted by the switch, on the main thread.
//
// On the loader thread a state must not copy shared pointers to objects the
// running state may hold (their counts are not atomic): it refers to
// registered textures and materials by index and takes references on the
// main thread (upload, postInitialize).
class FlowObject {
 public:
  FlowObject() = default;
  FlowObject(const FlowObject&) = delete;
  FlowObject& operator=(const FlowObject&) = delete;
  virtual ~FlowObject() = default;

  // Adds the state's loadables and registers its textures; 0 is success,
  // anything else fails the change.
  virtual std::int32_t addTo(LoadRepository& repository) = 0;
  // Builds the state's objects from what was loaded and adds its graphics
  // resources.
  virtual void initialize(UploadRepository& repository) = 0;
  // Last preparation on the main thread once the state is current.
  virtual void upload() {}
  // First work after becoming current.
  virtual void postInitialize() = 0;
  // Detaches from shared systems when being replaced.
  virtual void removeFrom() {}
  // Releases the state's objects.
  virtual void destroy() = 0;

  // True for a state whose data may be missing or damaged (a downloaded
  // table): its loads use the recoverable mode, and a resource that fails to
  // load fails the change (status 3) instead of stopping the program.
  virtual bool loadsRecoverably() const { return false; }
};

}  // namespace Jy

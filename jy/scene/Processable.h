#pragma once

// What a model steps every frame: nodes that simulate (particle emitters)
// register themselves in the model's processables table.

namespace Jy {
class ModelMeta;
}

namespace Jy::Fp {

class Camera;

class Processable {
 public:
  Processable() = default;
  virtual ~Processable() = default;

  virtual void initialize() {}
  // Back to the state right after loading.
  virtual void reset() = 0;
  virtual void process(float dt) = 0;
  // The step of a processable the camera sees; the same as process unless a
  // kind cares.
  virtual void processVisible(float dt, const Camera&) { process(dt); }

  // Appends this object to the meta's processables table.
  void addTo(ModelMeta& meta);

 protected:
  Processable(const Processable&) = default;
  Processable& operator=(const Processable&) = default;
};

}  // namespace Jy::Fp

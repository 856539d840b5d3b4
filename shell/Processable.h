#pragma once

// An element the table host steps every frame and saves with the table
// state, in the order it was registered: lamps, light controllers and other
// native helpers of the table script.

namespace Jy {
class InputStream;
class OutputStream;
}  // namespace Jy

class Processable {
 public:
  Processable() = default;
  Processable(const Processable&) = delete;
  Processable& operator=(const Processable&) = delete;
  virtual ~Processable() = default;

  virtual void process(float dt) = 0;
  // The element's saved state; nothing by default.
  virtual void saveState(Jy::OutputStream&) {}
  // False when the saved state cannot be used (it comes back from storage).
  virtual bool loadState(Jy::InputStream&) { return true; }
};

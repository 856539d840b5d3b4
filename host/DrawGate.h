#pragma once

// A headless run that keeps only some frames' pictures need not rasterise
// the others. While the gate is shut, the draw calls of the engine's GL
// table do nothing; every other call (state, uploads, clears, frame buffer
// passes) runs as before. Each frame clears and draws its whole picture from
// the state of that frame, so a frame drawn after shut ones comes out as it
// would have. While it is shut, Jy::glDrawsLeftOut says so: nothing keeps
// a picture read back from such a frame.

#include "jy/render/GlApi.h"

namespace Host {

class DrawGate {
 public:
  DrawGate() = default;
  DrawGate(const DrawGate&) = delete;
  DrawGate& operator=(const DrawGate&) = delete;
  // An open gate is left as it was found; a shut one is opened first.
  ~DrawGate() { setOpen(true); }

  // Shutting takes the table's draw entries as they are then (the driver's,
  // or a recording layer's) and opening puts them back.
  void setOpen(bool open);
  bool isOpen() const { return open_; }

 private:
  bool open_ = true;
  decltype(Jy::GlApi::DrawArrays) drawArrays_ = nullptr;
  decltype(Jy::GlApi::DrawElements) drawElements_ = nullptr;
};

}  // namespace Host

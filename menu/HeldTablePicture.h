#pragma once

#include <cstdint>
#include <vector>

#include "jy/render/RenderTargetFilters.h"

namespace Jy {
class FrameBuffer;
class Graphics;
class GraphicsContext;
}  // namespace Jy

// The picture of a table that does not move, kept so that it is not drawn
// again every frame: the pause and result screens cover a held table, and
// its picture is the larger part of their frame. After the table is drawn
// into the frame's target, keep() copies the target's colour; while the
// table's view (an opaque key, see HeldTableView) is one kept, show() puts
// the copy back in place of drawing the table, pixel for pixel (the copy
// is RGBA8, sampled at texel centres without filtering). Two pictures are
// kept, the last shown replacing the other: a held table's camera, easing
// toward its place, ends in a cycle of two placements a last bit apart. A
// target that is not 8 bits a channel keeps nothing: the table is then
// drawn as before.
// Only the colour is kept; the caller makes sure nothing reads the table's
// depth afterwards (the screens clear it before they draw). Main thread,
// with the context current.
//
//     if (!held.show(graphics, key, width, height)) {
//       table.render(...);
//       held.keep(graphics, key, width, height);
//     }
class cHeldTablePicture {
 public:
  cHeldTablePicture() = default;
  // The copies' buffers belong to the context, which frees them with
  // itself; destroy() gives them back sooner.
  ~cHeldTablePicture() = default;
  cHeldTablePicture(const cHeldTablePicture&) = delete;
  cHeldTablePicture& operator=(const cHeldTablePicture&) = delete;

  // "render.held_table_picture=off" draws the held table every frame, to
  // compare.
  static void SetEnabled(bool on) { sEnabled = on; }
  static bool IsEnabled() { return sEnabled; }

  // Builds the copy's program on the context (again after destroy).
  void initialize(Jy::GraphicsContext& context);
  // Lets go of the program and of the kept picture.
  void destroy();
  bool ready() const { return mCopy != nullptr; }

  // Whether a picture is kept for exactly this key and a target of this
  // size; then it is drawn over the whole of the current target (viewport
  // set to the target, no depth test, no blending) and true is returned.
  // Otherwise nothing is drawn.
  bool show(Jy::Graphics& graphics, const std::vector<std::uint8_t>& key, std::int32_t width,
            std::int32_t height);
  // Copies the current target's colour (width x height from its bottom
  // left) as the picture of `key` (nothing while Jy::glDrawsLeftOut: the
  // frame was not drawn), in place of the picture shown longest
  // ago (and of any of another size). Nothing is kept (and every picture
  // is forgotten) when the target is not RGBA8 or the size is not one a
  // texture takes; nothing is kept in that slot when its buffer cannot be
  // made.
  void keep(Jy::Graphics& graphics, const std::vector<std::uint8_t>& key, std::int32_t width,
            std::int32_t height);
  // The pictures no longer stand for anything; their buffers stay for
  // reuse.
  void forget();
  bool kept() const;

  static constexpr int kSlots = 2;

 private:
  struct Slot {
    // Owned by the context; colour only.
    Jy::FrameBuffer* buffer = nullptr;
    std::vector<std::uint8_t> key;
    std::uint64_t used = 0;
    bool valid = false;
  };

  static inline bool sEnabled = true;

  Jy::RenderTargetFilters mPrograms;
  Jy::RenderTargetFilter* mCopy = nullptr;
  Slot mSlots[kSlots];
  std::uint64_t mUses = 0;
};

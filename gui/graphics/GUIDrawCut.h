#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/render/OpaqueMiddle.h"
#include "jy/scene/SceneDrawCut.h"

// Leaves a GUI scene's surfaces out where a quad drawn later in the same
// frame covers them with opaque pixels: the menus' full-screen backdrop
// under a panel's opaque middle, say. Exact, not greedy: a surface is cut
// only where every pixel it would give is overwritten, bit for bit, by the
// covering quad:
// - the covering quad is one rectangle of the GUI kit's effect, unrotated
//   and facing the screen under an orthographic camera, at alpha 1 or more
//   with both fades off, blending by its source alpha (or not at all), its
//   texture's opaque middle known; it covers the pixels whose centres lie
//   where every texel the filter reads there (at any level it may read,
//   bilinear and anisotropic reach taken off) is opaque, rounded inward;
// - the cut surface and every surface drawn between the two either lie
//   wholly behind the covering quad there, or nowhere near it on the
//   screen, so that the quad passes the depth test on every covered pixel
//   both with the cut and without it, and leaves the same depth and colour
//   there either way.
// When anything is in doubt (a material that is not the kit's, a mesh that
// cannot be read, a perspective projection) nothing is cut across it. A
// surface hidden by several quads is cut by each (the largest first) while
// it is drawn in few parts.
class cGUIDrawCut final : public Jy::SceneDrawCut {
 public:
  // A surface is cut only where the covered part is at least this many
  // pixels: each part drawn around it is a draw call of its own.
  std::int64_t leastCutPixels = 4096;

  void plan(Jy::Graphics& graphics, const Draw* draws, std::int32_t count, std::uint32_t drawCode) override;
  bool boxesOf(std::int32_t i, const Jy::ScissorBox*& boxes, std::int32_t& count) const override;

  // Whether scenes with a cut installed use it (on) or draw every surface
  // whole (off: to compare the pictures).
  static void SetEnabled(bool on) { sEnabled = on; }
  static bool IsEnabled() { return sEnabled; }

  // A rectangle of whole pixels, x0..x1 - 1 and y0..y1 - 1 from the bottom
  // left of the target: the same half-open rectangle of cells as a
  // texture's opaque middle.
  using PixelBox = Jy::TexelRect;

 private:
  // What the plan knows of one draw.
  struct Known {
    // Where on the target and at which depths (normalised device z) its
    // fragments can lie; unbounded: anywhere, at any depth.
    bool bounded = false;
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    float nearZ = 0.0f, farZ = 0.0f;
    // A draw of the kit's effect, depth tested, in one pass, bounded.
    bool cuttable = false;
    // Covers `cover` with opaque pixels at depth coverZ.
    bool covers = false;
    PixelBox cover;
    float coverZ = 0.0f;
    // Its part of `boxes_` when cut.
    std::int32_t firstBox = 0;
    std::int32_t boxCount = -1;
  };

  // A cut surface is drawn in at most this many parts.
  static constexpr std::int32_t kMostParts = 12;

  static bool sEnabled;

  Jy::DynamicArray<Known> known_;
  Jy::DynamicArray<Jy::ScissorBox> boxes_;
  // Scratch of one surface's cut.
  Jy::DynamicArray<PixelBox> hidden_;
  Jy::DynamicArray<PixelBox> parts_;
  Jy::DynamicArray<PixelBox> next_;
};

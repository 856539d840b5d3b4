// Stored math records (matrices, quaternions, spheres, boxes, half floats,
// texel coordinates) read from hostile bytes and pushed through the
// operations that model and texture loaders run on them: nothing may reach
// undefined behaviour, and the segment tests must keep their result contract.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Bounding.h"
#include "jy/core/FloatBytes.h"
#include "jy/core/HalfFloat.h"
#include "jy/core/Matrix.h"
#include "jy/core/TexelLayout.h"

namespace {

// Hands out fixed-size records; zero bytes once the input runs out.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Each record is copied into a zeroed 64-byte scratch buffer, so any request of up to 64 bytes
  // reads zeros past the input's end. The pointer it returns is overwritten by the next take, so
  // each record must be read before the next one is taken.
  const unsigned char* take(size_t n) {
    std::memset(scratch_, 0, sizeof scratch_);
    const size_t available = pos_ < size_ ? size_ - pos_ : 0;
    std::memcpy(scratch_, data_ + pos_, n < available ? n : available);
    // The position advances by the full request even when the input fell short, so more() turns
    // false and the loop below ends.
    pos_ += n;
    return scratch_;
  }
  bool more() const { return pos_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  // 64 bytes is the largest record taken, a full matrix of 16 floats.
  unsigned char scratch_[64];
};

// The segment-test contract is checked only below this magnitude, where coordinates are ordinary
// values rather than near-overflow floats.
bool bounded(const Jy::Tuple3_float& t) {
  return std::fabs(t.x) < 1e6f && std::fabs(t.y) < 1e6f && std::fabs(t.z) < 1e6f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JyFuzz::guard([&] {
    Cursor in(data, size);
    while (in.more()) {
      // One byte chooses among six record families; kinds 5 and up fall to the default case.
      const unsigned kind = *in.take(1) % 6;
      switch (kind) {
        case 0: {
          Jy::Matrix_float m, out;
          m.readFromBytes_le(in.take(64));
          m.getInverse(out);
          m.getNormalMatrix(out);
          m.getCuteInverse(out);
          Jy::Quaternion_float q;
          m.setRotationTo(q);
          out.loadInterpolated_acute(m, Jy::Matrix_float::identity, 0.5f);
          // Here out is both a source and the target.
          out.loadInterpolated_acute_noscale(m, out, 0.25f);
          // The product is written over one of its own operands.
          Jy::multiply(&out, &out, &m);
          m.orthonormalize3x3();
          Jy::Matrix3x4c_float c, ci;
          c.set(m);
          c.getOrthogonalInverse(ci);
          c.get3x3(q);
          break;
        }
        case 1: {
          Jy::Quaternion_float a, b;
          a.readFromBytes_be(in.take(16));
          b.readFromBytes_le(in.take(16));
          const float t = Jy::floatFromBytes_le(in.take(4));
          Jy::Matrix_float m = Jy::Matrix_float::identity;
          a.getSlerp_acute(b, t).setRotationAndScaleTo(m);
          (a * b).setRotationTo(m);
          (void)a.axis(t);
          // The byte gives orders from -100 to 155; only an order for which a loader is found is
          // applied.
          const int order = static_cast<int>(*in.take(1)) - 100;
          if (const Jy::LoadRotateFunction loader = Jy::findLoadRotate(order)) loader(m, a.x, a.y, a.z);
          break;
        }
        case 2: {
          Jy::BoundingSphere_float sphere, moved;
          sphere.readFromBytes_le(in.take(16));
          Jy::Matrix_float m;
          m.readFromBytes_be(in.take(64));
          sphere.getTransformed(m, moved);
          Jy::Point3_float p[3];
          for (Jy::Point3_float& corner : p) corner.readFromBytes_le(in.take(12));
          sphere.calculate(p[0], p[1], p[2], Jy::floatFromBytes_le(in.take(4)));
          break;
        }
        case 3: {
          Jy::Point3_float o, a, b, c;
          Jy::Vector3_float d;
          o.readFromBytes_le(in.take(12));
          d.readFromBytes_le(in.take(12));
          a.readFromBytes_le(in.take(12));
          b.readFromBytes_le(in.take(12));
          c.readFromBytes_le(in.take(12));
          // Both tests take the same five points with a tolerance of 1e-6.
          const float t = Jy::intersectSegmentVsTriangle(o, d, a, b, c, 1e-6f);
          const float r = Jy::intersectSegmentVsRectangle(o, d, a, b, c, 1e-6f);
          if (bounded(o) && bounded(d) && bounded(a) && bounded(b) && bounded(c)) {
            // A hit must lie on the segment, between 0 and 1, or be the no-hit value.
            if (!(t == Jy::kNoHit || (t >= 0.0f && t <= 1.0f))) __builtin_trap();
            if (!(r == Jy::kNoHit || (r >= 0.0f && r <= 1.0f))) __builtin_trap();
          }
          break;
        }
        case 4: {
          Jy::Aabb_float box;
          box.readFromBytes_le(in.take(24));
          Jy::Point3_float p;
          p.readFromBytes_le(in.take(12));
          box.add(p);
          const unsigned char* h = in.take(2);
          // The two bytes form a little-endian half float; for example, bytes 0xFF 0x7B give
          // 0x7BFF.
          const float f = Jy::halfToFloat(static_cast<uint16_t>(h[0] | (h[1] << 8)));
          // No finite half value lies beyond 65504.
          if (std::isfinite(f) && std::fabs(f) > 65504.0f) __builtin_trap();
          break;
        }
        default: {
          int v[6];
          // Raw little-endian words are cast to int, so large values turn negative.
          for (int& x : v) x = static_cast<int>(Jy::u32FromBytes_le(in.take(4)));
          (void)Jy::ctrUncompressedZig(v[0], v[1], v[2], v[3]);
          (void)Jy::ctrCompressedZig(v[0], v[1], v[2], v[3]);
          (void)Jy::psp2MortonInterleave(v[0], v[4], v[1], v[5]);
          break;
        }
      }
    }
  });
  return 0;
}

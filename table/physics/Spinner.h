#pragma once

// A spinner: a gate turning freely about its own X axis, gravity acting on
// an off-axis centre of mass, with three friction terms, up to eight angular
// springs, up to eight one-sided stops that bounce it back, a lock, and a
// count of its turns.

#include <cstdint>

#include "jy/core/Matrix.h"
#include "table/physics/Axle.h"

namespace Physics {

class Spinner : public AxleBody {
 public:
  static constexpr std::int32_t springCount = 8;
  static constexpr std::int32_t limitCount = 8;
  // spinnerFlags bits.
  static constexpr std::uint32_t springBit(std::int32_t i) { return 1u << i; }
  // Stops motion coming down from above the limit's angle, resp. up from below.
  static constexpr std::uint32_t limitFromAboveBit(std::int32_t i) { return 1u << (8 + 2 * i); }
  static constexpr std::uint32_t limitFromBelowBit(std::int32_t i) { return 1u << (9 + 2 * i); }
  static constexpr std::uint32_t limitBits = 0xFFFF00u;
  static constexpr std::uint32_t locked = 1u << 24;

  struct Spring {
    float angle = 0.0f;
    float strength = 0.0f;
  };
  struct Limit {
    float angle = 0.0f;
    float bounce = 0.0f;
  };

  // Z·gravity as last measured; its sign change counts a turn.
  float zGravity = 0.0f;
  std::int32_t turnCount = 0;
  Spring springs[springCount];
  Limit limits[limitCount];
  std::uint32_t spinnerFlags = 0;

  Spinner();
  void initialize();
  // The angle against the rest pose as a fraction of a turn, in [0, 1).
  float rotation() const;
  // The springs' and the friction's step of an angular speed at angle theta.
  float updateVelocity(float omega, float h, float theta) const;
  // Puts the spinner back at a limit it passed since thetaPrevious.
  void applyLimits(float thetaPrevious);

  bool loadState(Scene& world, StateReader& in) override;
  void saveState(const Scene& world, StateWriter& out) const override;
  void setGravity(const Jy::Vector3_float& g) override;
  void restart() override;
  void process(float h) override;

  static void resolveContact(RigidBodyBase& body, Scene& world, Contact& contact, float h, float e);

 private:
  float angle() const;
  // The angle for the springs and limits: 0 while none is on.
  float flaggedAngle() const { return spinnerFlags != 0 ? angle() : 0.0f; }
};

}  // namespace Physics

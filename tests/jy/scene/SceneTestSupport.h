#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jy/core/IString.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Animation.h"
#include "jy/scene/Space.h"
#include "tools/jya/JyaWriter.h"

namespace SceneTest {

// One value an animation set.
struct SetCall {
  enum Kind { flag, scalar, point, quaternion, scale, matrix, matrix3x3, matrix3x4 };
  Kind kind;
  int slot;
  std::vector<float> values;

  bool operator==(const SetCall&) const = default;
};

// An animatable that takes every value type and records each call, with a
// settable identity and an optional forward to another animatable.
class RecordingAnimatable : public Jy::Animatable {
 public:
  explicit RecordingAnimatable(std::uint32_t category = categorySpace, const char* name = nullptr);

  std::uint32_t animatableCategory() const override { return category; }
  const Jy::IString* animatableName() const override { return &name; }
  Jy::Animatable* animatableForward(int& slot) override;

  void animatableSet(int slot, bool value) override;
  void animatableSet(int slot, float value) override;
  void animatableSet(int slot, const Jy::Point3_float& value) override;
  void animatableSet(int slot, const Jy::Quaternion_float& value) override;
  void animatableSet(int slot, const Jy::Scale3_float& value) override;
  void animatableSet(int slot, const Jy::Matrix_float& value) override;
  void animatableSet_3x3(int slot, const Jy::Matrix_float& value) override;
  void animatableSet_3x4(int slot, const float* values) override;

  // The value of the last float or flag call (1 or 0 for a flag).
  float last() const { return calls.back().values.at(0); }

  std::uint32_t category;
  Jy::IString name;
  // When set, animatableForward answers this object with the slot plus
  // forwardSlotOffset.
  Jy::Animatable* forwardTo = nullptr;
  int forwardSlotOffset = 0;
  std::vector<SetCall> calls;
};

// Reads an animation file (engine header included) from the bytes.
void loadAnimation(Jy::Fp::Animation& animation, const std::vector<std::uint8_t>& bytes);
// The same for a writer description.
void loadAnimation(Jy::Fp::Animation& animation, const JyaWriter::Animation& description);

}  // namespace SceneTest

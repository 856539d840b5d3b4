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

// A node kind stored with the joint's type id: it registers no animatable of
// its own and forwards slot 0 to a skeleton with the slot rewritten to four
// times its index, other slots staying on the node.
class TestJoint : public Jy::TypeInfoableDerived<0x1030, Jy::Fp::Space, TestJoint> {
 public:
  static constexpr const char* typeInfoName = "Test::Joint";

  TestJoint(const char* nodeName, Jy::Animatable* skeleton_, int index_);

  Jy::Animatable* animatableForward(int& slot) override;
  void addTo(Jy::ModelMeta&) override {}
  // Joints take no part in bounding spheres.
  void addTo(Jy::BoundingSphereCalculator_Fast_float&) override;
  void addTo_pass1(Jy::BoundingSphereCalculator_Simple_float&) override;
  void addTo_pass2(Jy::BoundingSphereCalculator_Simple_float&) override;
  using Jy::Fp::Space::addTo;
  // The same skeleton and index, the node part as the flags say.
  Jy::Fp::Space* clone(std::uint32_t flags, const Jy::ModelMeta&, Jy::ModelMeta&) const override;
  void calculateMatrix() const override {}

  Jy::Animatable* skeleton;
  int index;

 protected:
  void calculateWorldMatrix_() const override { m_worldMatrix = Jy::Matrix_float::identity; }
};

// Reads an animation file (engine header included) from the bytes.
void loadAnimation(Jy::Fp::Animation& animation, const std::vector<std::uint8_t>& bytes);
// The same for a writer description.
void loadAnimation(Jy::Fp::Animation& animation, const JyaWriter::Animation& description);

}  // namespace SceneTest

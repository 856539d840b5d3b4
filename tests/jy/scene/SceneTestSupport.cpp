/*
 * Provides shared helpers for the scene tests. A global gtest environment runs the type and log
 * registry updates once, before any test. A recording animatable turns each typed set call into a
 * SetCall of kind, slot and floats, and can hand slots on to another animatable. Two loaders feed
 * an animation from raw bytes or from a writer description, and they check that the stream is
 * consumed.
 */
#include "tests/jy/scene/SceneTestSupport.h"
#include "jy/base/Fatal.h"

#include <gtest/gtest.h>

#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"

namespace SceneTest {

namespace {

// Links the type registry once the static entries exist, as start-up does.
class RegistryEnvironment : public ::testing::Environment {
 public:
  // Runs once before the first test. By then every static registration in the binary already
  // exists.
  void SetUp() override {
    Jy::TypeInfo::update();
    Jy::Log::update();
  }
};

// Registration happens during static initialisation, and gtest takes ownership of the environment;
// the pointer is kept only so the call can sit at namespace scope.
[[maybe_unused]] const ::testing::Environment* const registryEnvironment =
    ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);

}  // namespace

RecordingAnimatable::RecordingAnimatable(std::uint32_t category_, const char* name_) : category(category_) {
  // A null name leaves the default-constructed name in place.
  if (name_ != nullptr) name = Jy::PureString(name_);
}

// With no target the object answers for itself and the slot is unchanged; otherwise the slot is
// shifted in place, so slot 2 with offset 10 reaches the target as 12.
Jy::Animatable* RecordingAnimatable::animatableForward(int& slot) {
  if (forwardTo == nullptr) return this;
  slot += forwardSlotOffset;
  return forwardTo;
}

void RecordingAnimatable::animatableSet(int slot, bool value) {
  // Flags are stored as 1.0 or 0.0, so last() can read them like scalars.
  calls.push_back({SetCall::flag, slot, {value ? 1.0f : 0.0f}});
}
void RecordingAnimatable::animatableSet(int slot, float value) {
  calls.push_back({SetCall::scalar, slot, {value}});
}
void RecordingAnimatable::animatableSet(int slot, const Jy::Point3_float& v) {
  calls.push_back({SetCall::point, slot, {v.x, v.y, v.z}});
}
void RecordingAnimatable::animatableSet(int slot, const Jy::Quaternion_float& q) {
  // Stored in x, y, z, w order.
  calls.push_back({SetCall::quaternion, slot, {q.x, q.y, q.z, q.w}});
}
void RecordingAnimatable::animatableSet(int slot, const Jy::Scale3_float& v) {
  calls.push_back({SetCall::scale, slot, {v.x, v.y, v.z}});
}
void RecordingAnimatable::animatableSet(int slot, const Jy::Matrix_float& m) {
  calls.push_back({SetCall::matrix, slot, std::vector<float>(m.m, m.m + 16)});
}
void RecordingAnimatable::animatableSet_3x3(int slot, const Jy::Matrix_float& m) {
  // Indices 0–2, 4–6 and 8–10 are the first three floats of each of the first three four-float
  // groups; the rest of the matrix is dropped.
  calls.push_back(
      {SetCall::matrix3x3, slot, {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]}});
}
void RecordingAnimatable::animatableSet_3x4(int slot, const float* values) {
  // Exactly twelve floats are read from values.
  calls.push_back({SetCall::matrix3x4, slot, std::vector<float>(values, values + 12)});
}

void loadAnimation(Jy::Fp::Animation& animation, const std::vector<std::uint8_t>& bytes) {
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // EXPECT rather than ASSERT, so a failed load still reports how far the stream got.
  EXPECT_TRUE(animation.loadableLoad(Jy::PureString("test.jya"), stream, nullptr));
  // Trailing bytes the loader leaves unread fail this check, even when the load itself succeeded.
  EXPECT_EQ(stream.getPosition(), static_cast<std::int64_t>(bytes.size())) << "the whole file is read";
}

void loadAnimation(Jy::Fp::Animation& animation, const JyaWriter::Animation& description) {
  // Serialises with JyaWriter::write and then runs the same checks on the bytes.
  loadAnimation(animation, JyaWriter::write(description));
}

}  // namespace SceneTest

#pragma once

// Stand-ins for the material and component kinds that model files carry, an
// application loader that records its blocks, and shorthands for loading
// writer descriptions.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jy/core/Log.h"
#include "jy/render/Material.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelComponent.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/JymWriter.h"

namespace SceneTest {

class TestMaterial;

class TestMaterial_creator : public Jy::Material_creator {
 public:
  Jy::Material* create(Jy::InputStream& stream, Jy::ModelMeta& meta) const override;
};

// A material kind: its record is a u8 name length (255: none) and the name.
// It registers one animatable while its record is read and another when it
// resolves its references, and counts the reference changes of copies.
class TestMaterial
    : public Jy::TypeInfoableDerived<0x5FF0, JyTest::PlainMaterial, TestMaterial, TestMaterial_creator> {
 public:
  static constexpr const char* typeInfoName = "Test::Material";

  RecordingAnimatable readSlot{Jy::Animatable::categoryEffectMaterial, "read"};
  RecordingAnimatable resolveSlot{Jy::Animatable::categoryEffectMaterial, "resolve"};
  int changes = 0;

  TestMaterial() = default;
  explicit TestMaterial(const Jy::PureString& materialName) : TypeInfoableDerived(materialName) {}

  Jy::Material* clone() const override { return new TestMaterial(name.view()); }
  bool resolveReferences(Jy::ModelMeta& meta) override;
  void changeReferences(const Jy::ModelMeta&, const Jy::ModelMeta&) override { ++changes; }
};

// A component kind: a u32 count and that many s32 texture indices. It
// registers an animatable while read, another while resolving (failing
// when an index is negative) and the textures and a third animatable when
// it registers; the three are shared by every component of the kind.
class TestComponent : public Jy::TypeInfoableDerived<0xB0F0, Jy::Fp::ModelComponent, TestComponent,
                                                     Jy::Fp::ModelComponent_creatorOf<TestComponent>> {
 public:
  static constexpr const char* typeInfoName = "Test::Component";

  std::vector<std::int32_t> textures;
  // Static: the model's animatables table outlives the components of the
  // meta it loaded with.
  static RecordingAnimatable readSlot;
  static RecordingAnimatable resolveSlot;
  static RecordingAnimatable addSlot;
  // The meta's full path of "tex.jyt" when the last component was read.
  static std::string lastFullPath;

  TestComponent() = default;
  bool load(Jy::InputStream& stream, Jy::ModelMeta& meta);
  bool resolveReferences(Jy::ModelMeta& meta) override;
  void addTo(Jy::ModelMeta& meta) override;
};

JyTool::TypedRecord testMaterial(const char* name);
JyTool::Component testComponent(const std::vector<std::int32_t>& textures);

// Records each block it is handed (node, bytes) and reads as many bytes of
// it as `consume` says (all of them by default).
class RecordingAppLoader : public Jy::Fp::ModelAppLoader {
 public:
  struct Block {
    Jy::Fp::Space* node;
    int length;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Block> blocks;
  std::function<int(int length)> consume = [](int length) { return length; };

  void load(Jy::Fp::Space& node, int length, Jy::InputStream& stream) override;
};

using LogCapture = JyTest::LogCapture;

// Loads the written model (header included) into model.
bool loadModel(Jy::Fp::Model& model, const JyTool::ModelFile& file, Jy::Fp::ModelAppLoader* loader = nullptr,
               const char* name = "test.jym");
bool loadModelBytes(Jy::Fp::Model& model, const std::vector<std::uint8_t>& bytes,
                    Jy::Fp::ModelAppLoader* loader = nullptr, const char* name = "test.jym");

// A transform node of the writer with a name.
JyTool::Node named(const char* name, JyTool::Node node = JyTool::Node{});

// A writer matrix that only moves by (x, y, z).
inline std::array<float, 16> translation(float x, float y, float z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

}  // namespace SceneTest

/*
 * Test-only material and component kinds, plus helpers that write their records and load whole
 * models. Each kind's reader registers an animatable at each stage it reaches (read, resolve,
 * add), so a test can tell from the meta which stages ran. testMaterial and testComponent write
 * the byte layouts that the readers consume. loadModel serialises a writer description and hands
 * the bytes to loadModelBytes, which reads them header first, optionally through a
 * RecordingAppLoader that keeps each application block it is handed.
 */
#include "tests/jy/scene/ModelTestSupport.h"

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/scene/ModelMeta.h"

namespace SceneTest {

namespace {

// Calling both staticTypeInfo functions in a namespace-scope initializer makes the two kinds exist
// before any test looks up their ids.
[[maybe_unused]] const Jy::TypeInfo* const registered[] = {&TestMaterial::staticTypeInfo(),
                                                           &TestComponent::staticTypeInfo()};

}  // namespace

Jy::Material* TestMaterial_creator::create(Jy::InputStream& stream, Jy::ModelMeta& meta) const {
  auto* material = new TestMaterial;
  Jy::IString name;
  stream.fread_1ln(name);
  material->name = name;
  meta.addAnimatable(material->readSlot);
  return material;
}

bool TestMaterial::resolveReferences(Jy::ModelMeta& meta) {
  meta.addAnimatable(resolveSlot);
  return true;
}

std::string TestComponent::lastFullPath;
RecordingAnimatable TestComponent::readSlot{0x300000, "component read"};
RecordingAnimatable TestComponent::resolveSlot{0x300000, "component resolve"};
RecordingAnimatable TestComponent::addSlot{0x300000, "component add"};

bool TestComponent::load(Jy::InputStream& stream, Jy::ModelMeta& meta) {
  const Jy::String path = meta.fullPath("tex.jyt");
  lastFullPath.assign(path.data, static_cast<std::size_t>(path.length));
  const std::uint32_t n = stream.fread_u32();
  // A count above 1000 fails before any index is read.
  if (n > 1000) return false;
  for (std::uint32_t i = 0; i < n; ++i) textures.push_back(stream.fread_s32());
  meta.addAnimatable(readSlot);
  return true;
}

// resolveSlot is registered before the check, so it appears in the meta even when a negative index
// makes resolving fail.
bool TestComponent::resolveReferences(Jy::ModelMeta& meta) {
  meta.addAnimatable(resolveSlot);
  for (std::int32_t t : textures) {
    if (t < 0) return false;
  }
  return true;
}

void TestComponent::addTo(Jy::ModelMeta& meta) {
  for (std::int32_t t : textures) meta.addTexture(t);
  meta.addAnimatable(addSlot);
}

JyTool::TypedRecord testMaterial(const char* name) {
  JyTool::RecordBytes body;
  if (name == nullptr) {
    body.u8(255);
  } else {
    // A length byte, then the characters: the layout that fread_1ln reads back in create. A null
    // name writes only the 255 marker.
    body.u8(static_cast<std::uint8_t>(std::string(name).size())).text(name);
  }
  return {TestMaterial::typeId, body.bytes};
}

JyTool::Component testComponent(const std::vector<std::int32_t>& textures) {
  JyTool::RecordBytes body;
  body.u32(static_cast<std::uint32_t>(textures.size()));
  for (std::int32_t t : textures) body.s32(t);
  return JyTool::Component::other(TestComponent::typeId, body.bytes);
}

void RecordingAppLoader::load(Jy::Fp::Space& node, int length, Jy::InputStream& stream) {
  Block& block = blocks.emplace_back();
  block.node = &node;
  block.length = length;
  const int n = consume(length);
  block.bytes.resize(static_cast<std::size_t>(n));
  // Bytes the callback leaves unread stay in the stream for the model reader.
  if (n > 0) stream.fread_(block.bytes.data(), n);
}

bool loadModelBytes(Jy::Fp::Model& model, const std::vector<std::uint8_t>& bytes,
                    Jy::Fp::ModelAppLoader* loader, const char* name) {
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return model.loadWithHeader(Jy::PureString(name), stream, loader, nullptr);
}

bool loadModel(Jy::Fp::Model& model, const JyTool::ModelFile& file, Jy::Fp::ModelAppLoader* loader,
               const char* name) {
  return loadModelBytes(model, JyTool::writeModel(file), loader, name);
}

JyTool::Node named(const char* name, JyTool::Node node) {
  node.name = name;
  return node;
}

}  // namespace SceneTest

#include "jy/render/MaterialRepository.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tools/rawtex/RawTextureWriter.h"

namespace {

using MaterialRepositoryTest = JyTest::GlFixture;

// Notes its destruction in a journal.
class Noted : public Jy::Material {
 public:
  Noted(std::vector<std::string>& journal, const char* label) : Jy::Material(label), journal_(journal) {}
  ~Noted() override {
    journal_.push_back("gone " + std::string(name.chars, static_cast<std::size_t>(name.length())));
  }

 private:
  std::vector<std::string>& journal_;
};

TEST_F(MaterialRepositoryTest, MaterialsAreFoundByNameAndCleanedUpWhenOnlyTheRegistryHoldsThem) {
  std::vector<std::string> journal;
  Jy::SharedPointer<Jy::Material> kept(new Noted(journal, "kept"));
  const std::int32_t k = Jy::materialRepository.add(*kept);
  // Enough materials that chains hold several.
  for (int i = 0; i < 1200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%d", i);
    Jy::materialRepository.add(*new Jy::Material(name));
  }
  const std::int32_t d = Jy::materialRepository.add(*new Noted(journal, "dropped"));
  EXPECT_EQ(Jy::materialRepository.find("kept"), kept.get());
  EXPECT_EQ(Jy::materialRepository.find("m777")->repositoryIndex, k + 778);
  EXPECT_EQ(Jy::materialRepository.find("none"), nullptr);
  EXPECT_EQ(Jy::materialRepository.material(d)->name, "dropped");
  EXPECT_FATAL(Jy::materialRepository.add(*kept));
  Jy::Material twin("kept");
  EXPECT_FATAL(Jy::materialRepository.add(twin));
  EXPECT_FATAL(Jy::materialRepository.material(Jy::materialRepository.count()));

  Jy::materialRepository.cleanup();
  EXPECT_EQ(journal, (std::vector<std::string>{"gone dropped"}));
  EXPECT_EQ(Jy::materialRepository.find("dropped"), nullptr);
  EXPECT_EQ(Jy::materialRepository.find("m5"), nullptr);
  EXPECT_EQ(Jy::materialRepository.find("kept"), kept.get());
  EXPECT_EQ(Jy::materialRepository.material(d), nullptr);
  // While the journal lives.
  Jy::materialRepository.shutdown();
}

TEST_F(MaterialRepositoryTest, ShutdownReleasesInSlotOrderAndLeavesAnEmptyRegistryAlone) {
  Jy::materialRepository.shutdown();
  EXPECT_EQ(Jy::materialRepository.count(), 0);
  std::vector<std::string> journal;
  for (const char* name : {"first", "second", "third"}) Jy::materialRepository.add(*new Noted(journal, name));
  Jy::SharedPointer<Jy::Material> held(new Noted(journal, "held"));
  Jy::materialRepository.add(*held);
  Jy::materialRepository.shutdown();
  EXPECT_EQ(journal, (std::vector<std::string>{"gone first", "gone second", "gone third"}));
  EXPECT_EQ(Jy::materialRepository.count(), 0);
  EXPECT_EQ(Jy::materialRepository.find("first"), nullptr);
  EXPECT_EQ(held->referenceCount, 1);
}

TEST_F(MaterialRepositoryTest, MaterialsTakeTheirTexturesOnTheMainThreadAndKeepThemThroughCleanup) {
  JyTest::FakeFileSystem files;
  files.put("wood.jyrt", JyTool::encodeRawTexture(JyTool::solidRawTexture(1, 1, 1, {1, 2, 3, 4})));
  auto* material = new Jy::Material("table");
  material->addTexture("wood.jyrt");
  material->addTexture("grain.jyrt");
  const std::int32_t index = Jy::materialRepository.add(*material);
  // Registering the material registered its textures.
  const std::int32_t wood = Jy::bitmapRepository.findTexture("wood.jyrt");
  ASSERT_GE(wood, 0);
  files.put("grain.jyrt", JyTool::encodeRawTexture(JyTool::solidRawTexture(1, 1, 3, {7})));
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  EXPECT_EQ(material->textureIndices[0], wood);
  EXPECT_FALSE(material->textures[0]);
  Jy::materialRepository.updateMaterialManagers();
  Jy::bitmapRepository.updateBitmapManagers();
  EXPECT_EQ(material->textures[0].get(), Jy::bitmapRepository.texture(wood));
  EXPECT_EQ(context->resourceManager().materials.count, index + 1);

  material->upload(*context, true);
  EXPECT_TRUE(material->isUploadedTo(*context));
  Jy::bitmapRepository.cleanup();
  EXPECT_NE(Jy::bitmapRepository.texture(wood), nullptr);
  material->removeFrom(*context);
  EXPECT_FALSE(material->isUploadedTo(*context));
  // Materials first, then textures: both go.
  Jy::materialRepository.cleanup();
  Jy::bitmapRepository.cleanup();
  EXPECT_EQ(Jy::bitmapRepository.texture(wood), nullptr);
  EXPECT_EQ(Jy::materialRepository.find("table"), nullptr);
}

TEST_F(MaterialRepositoryTest, AMaterialUploadNeedsItsContextTableGrown) {
  auto* material = new Jy::Material("late");
  Jy::materialRepository.add(*material);
  EXPECT_FATAL(material->upload(*context, true));
  Jy::materialRepository.updateMaterialManagers();
  material->upload(*context, true);
  EXPECT_TRUE(material->isUploadedTo(*context));
  // An unregistered material has no table entry to mark.
  Jy::Material loose("loose");
  loose.upload(*context, true);
  EXPECT_FALSE(loose.isUploadedTo(*context));
}

}  // namespace

/*
 * Exercises the global material repository against real graphics contexts from the GL fixture.
 * Materials get slots in the repository, and each context's material manager is grown to cover
 * those slots either all at once or when a slot is appended. Cleanup and shutdown release the
 * materials that only the repository still holds. Prototyped materials are chained per hash bucket
 * and share prototype indices. The tests also follow the order needed with the bitmap repository,
 * materials released before textures, and check how the base Material part of a record is read,
 * copied and compared.
 */
#include "jy/render/MaterialRepository.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/scene/ModelMeta.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/EffectMaterialFixtures.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jyt/JytWriter.h"

namespace {

using MaterialRepositoryTest = JyTest::GlFixture;
using JyTest::PlainMaterial;
using Journal = std::vector<std::string>;

// Notes its destruction, and keeps data of its own in the context entry
// while uploaded.
class Noted : public PlainMaterial {
 public:
  Noted(Journal& journal, const char* label) : PlainMaterial(Jy::PureString(label)), journal_(journal) {}
  // Logs its name on destruction, so tests see which materials the repository freed and in what
  // order; the journal must outlive it.
  ~Noted() override { journal_.push_back("gone " + std::string(name.view().data, name.view().length)); }

  // Allocates its context data only on the first upload into this context's entry for its slot, so
  // repeated uploads share it.
  void upload(Jy::GraphicsContext& context, bool flag) override {
    Jy::MaterialContextEntry& entry = context.materialManager().entry(slotIndex);
    if (entry.uploadCount == 0) entry.contextData = new int(7);
    PlainMaterial::upload(context, flag);
  }
  // Frees the data once the base removal brings the entry's upload count to 0, which logs one
  // removal per context.
  void removeFrom(Jy::GraphicsContext& context) override {
    Jy::MaterialContextEntry& entry = context.materialManager().entry(slotIndex);
    PlainMaterial::removeFrom(context);
    if (entry.uploadCount == 0 && entry.contextData != nullptr) {
      delete static_cast<int*>(entry.contextData);
      entry.contextData = nullptr;
      journal_.push_back("removed " + std::string(name.view().data, name.view().length));
    }
  }

 private:
  Journal& journal_;
};

// Equal hash and key: one prototype.
class Prototyped final : public Jy::PrototypedMaterial {
 public:
  Prototyped(std::uint32_t hash, int key) : hash_(hash), key_(key) {}

  std::uint32_t prototypeHash() const override { return hash_; }
  // Compares keys only; materials with equal hash and key count as one prototype.
  bool prototypeEquals(const Jy::PrototypedMaterial& other) const override {
    return key_ == static_cast<const Prototyped&>(other).key_;
  }
  void upload(Jy::GraphicsContext&, bool) override {}
  void removeFrom(Jy::GraphicsContext&) override {}
  // The copy keeps hash and key, so it is an equal prototype.
  Jy::Material* clone() const override { return new Prototyped(hash_, key_); }
  std::int32_t sceneRenderPriority() const override { return 0; }
  std::int32_t nPasses(Jy::GraphicsContext&) const override { return 1; }
  std::int32_t begin(Jy::GraphicsContext&, std::int32_t) const override { return 1; }
  Jy::PassParameters_* beginPass(Jy::GraphicsContext&, std::int32_t) const override { return nullptr; }
  void setPass(Jy::Graphics&, Jy::PassParameters_*, const float*, std::uint32_t) const override {}
  void endPass(Jy::GraphicsContext&, std::int32_t) const override {}
  void end(Jy::GraphicsContext&, std::int32_t) const override {}
  bool equals_(const Jy::Material& other) const override { return equals__(other); }

 private:
  std::uint32_t hash_;
  int key_;
};

// Collects the slots whose material is null, that is, slots freed by cleanup.
std::vector<std::int32_t> freeSlots() {
  std::vector<std::int32_t> slots;
  for (std::int32_t i = 0; i < Jy::materialRepository.count(); ++i) {
    if (Jy::materialRepository.material(i) == nullptr) slots.push_back(i);
  }
  return slots;
}

TEST_F(MaterialRepositoryTest, FreedSlotsAreReusedHighestFirstWithoutGrowingTheManagers) {
  Jy::Display otherDisplay(Jy::DisplayConfig{2, 2});
  Jy::GraphicsContext other(otherDisplay);
  std::vector<Jy::MaterialPtr> held;
  for (int i = 0; i < 8; ++i) {
    held.emplace_back(new PlainMaterial());
    // Adding with false assigns slots 0 to 7 in order without touching any context's manager.
    Jy::materialRepository.add(*held.back(), false);
    EXPECT_EQ(held.back()->slotIndex, i);
  }
  // Model loading adds without growing; the switch grows them all at once.
  EXPECT_EQ(context->materialManager().count(), 0);
  // Grows every context's manager, other included, to the repository's 8 slots.
  Jy::materialRepository.updateMaterialManagers();
  EXPECT_EQ(context->materialManager().count(), 8);
  EXPECT_EQ(other.materialManager().count(), 8);

  // Dropping the test's references leaves the repository as the only holder of slots 2 and 5, so
  // cleanup frees them.
  held[2] = nullptr;
  held[5] = nullptr;
  Jy::materialRepository.cleanup();
  EXPECT_EQ(freeSlots(), (std::vector<std::int32_t>{2, 5}));
  std::vector<std::int32_t> taken;
  for (int i = 0; i < 3; ++i) {
    held.emplace_back(new PlainMaterial());
    // With true, a reused slot already fits the managers, so only an appended slot grows them.
    Jy::materialRepository.add(*held.back(), true);
    taken.push_back(held.back()->slotIndex);
    if (i < 2) {
      EXPECT_EQ(context->materialManager().count(), 8);
    }
  }
  // Freed slots are taken highest first, 5 then 2, and the third add appends slot 8.
  EXPECT_EQ(taken, (std::vector<std::int32_t>{5, 2, 8}));
  // Only the appended slot grew the managers, every one of them.
  EXPECT_EQ(Jy::materialRepository.count(), 9);
  EXPECT_EQ(context->materialManager().count(), 9);
  EXPECT_EQ(other.materialManager().count(), 9);
  held.emplace_back(new PlainMaterial());
  // Appending with false leaves the managers at 9 although the repository now has 10 slots.
  Jy::materialRepository.add(*held.back(), false);
  EXPECT_EQ(context->materialManager().count(), 9);
  // A smaller size never removes entries.
  context->materialManager().setNMaterials(3);
  EXPECT_EQ(context->materialManager().count(), 9);
}

TEST_F(MaterialRepositoryTest, AddingTwiceKeepsOneSlotAndOneReference) {
  Jy::MaterialPtr material(new PlainMaterial(Jy::PureString("Material #1")));
  Jy::MaterialPtr namesake(new PlainMaterial(Jy::PureString("Material #1")));
  Jy::materialRepository.add(*material, true);
  // The second add of the same material is ignored.
  Jy::materialRepository.add(*material, true);
  // Models share names; each material has its own slot all the same.
  Jy::materialRepository.add(*namesake, true);
  EXPECT_EQ(Jy::materialRepository.count(), 2);
  // Two references: the test's pointer and the repository's single one.
  EXPECT_EQ(material->referenceCount, 2);
  EXPECT_EQ(material->slotIndex, 0);
  EXPECT_EQ(namesake->slotIndex, 1);
  EXPECT_EQ(Jy::materialRepository.material(1), namesake.get());
  // Slot 2 is past the count of 2, which is fatal.
  EXPECT_FATAL(Jy::materialRepository.material(2));
}

TEST_F(MaterialRepositoryTest, CleanupRemovesStillUploadedMaterialsFromEveryContextFirst) {
  Journal journal;
  Jy::Display otherDisplay(Jy::DisplayConfig{2, 2});
  Jy::GraphicsContext other(otherDisplay);
  // After add only the repository holds this material, so cleanup destroys it.
  auto* uploaded = new Noted(journal, "uploaded");
  Jy::materialRepository.add(*uploaded, true);
  const std::int32_t slot = uploaded->slotIndex;
  // Two uploads into context and one into other; cleanup takes each context's count to 0, giving
  // one removal per context before the destruction.
  uploaded->upload(*context, true);
  uploaded->upload(*context, true);
  uploaded->upload(other, true);
  Jy::materialRepository.cleanup();
  EXPECT_EQ(journal, (Journal{"removed uploaded", "removed uploaded", "gone uploaded"}));
  for (Jy::GraphicsContext* c : {context.get(), &other}) {
    EXPECT_EQ(c->materialManager().entry(slot).uploadCount, 0);
    EXPECT_EQ(c->materialManager().entry(slot).contextData, nullptr);
  }
  // The next material in that slot starts clean.
  Jy::MaterialPtr next(new Noted(journal, "next"));
  Jy::materialRepository.add(*next, false);
  // Cleanup freed the slot, and the next add reuses it.
  EXPECT_EQ(next->slotIndex, slot);
  // The entry's upload count was left at 0, so the new material is not seen as uploaded.
  EXPECT_FALSE(static_cast<PlainMaterial&>(*next).isUploadedTo(*context));
  // While the journal lives.
  next = nullptr;
  Jy::materialRepository.shutdown();
}

TEST_F(MaterialRepositoryTest, EqualPrototypesShareAnIndexAndOnlyTheFirstIsChained) {
  const std::int32_t base = Jy::materialRepository.prototypeCount();
  // 5 and 517 share bucket 5.
  auto* first = new Prototyped(5, 1);
  Jy::MaterialPtr second(new Prototyped(5, 1));
  Jy::MaterialPtr sameBucket(new Prototyped(517, 1));
  Jy::MaterialPtr otherKey(new Prototyped(5, 2));
  for (Jy::Material* m :
       {static_cast<Jy::Material*>(first), second.get(), sameBucket.get(), otherKey.get()}) {
    Jy::materialRepository.add(*m, false);
  }
  // In add order: first starts a prototype at base, second equals it and only takes its index, and
  // sameBucket and otherKey differ and get the next two indices.
  Jy::materialRepository.setPrototypeIndexOn(*first);
  Jy::materialRepository.setPrototypeIndexOn(static_cast<Prototyped&>(*second));
  Jy::materialRepository.setPrototypeIndexOn(static_cast<Prototyped&>(*sameBucket));
  Jy::materialRepository.setPrototypeIndexOn(static_cast<Prototyped&>(*otherKey));
  EXPECT_EQ(first->prototypeIndex, base);
  EXPECT_EQ(second->prototypeIndex, base);
  EXPECT_EQ(sameBucket->prototypeIndex, base + 1);
  EXPECT_EQ(otherKey->prototypeIndex, base + 2);
  // The chain of bucket 5: first, sameBucket, otherKey; second only took the
  // index.
  std::vector<std::int32_t> chain;
  for (std::int32_t s = Jy::materialRepository.bucketHead(5); s >= 0;
       s = Jy::materialRepository.nextInBucket(s)) {
    chain.push_back(s);
  }
  EXPECT_EQ(chain, (std::vector<std::int32_t>{0, 2, 3}));

  // Everything still referenced elsewhere: cleanup changes nothing.
  Jy::MaterialPtr keep(first);
  Jy::materialRepository.cleanup();
  EXPECT_EQ(Jy::materialRepository.bucketHead(5), 0);
  // The chained first goes while its equal lives: a third equal material
  // starts a new prototype.
  keep = nullptr;
  Jy::materialRepository.cleanup();
  // With first released, sameBucket in slot 2 heads the bucket.
  EXPECT_EQ(Jy::materialRepository.bucketHead(5), 2);
  Jy::MaterialPtr third(new Prototyped(5, 1));
  Jy::materialRepository.add(*third, false);
  EXPECT_EQ(third->slotIndex, 0);
  Jy::materialRepository.setPrototypeIndexOn(static_cast<Prototyped&>(*third));
  // second was never chained, so the equal material cannot find it and takes a fresh index, base +
  // 3.
  EXPECT_EQ(third->prototypeIndex, base + 3);
  EXPECT_EQ(Jy::materialRepository.prototypeCount(), base + 4);

  Prototyped loose(9, 9);
  // loose was never added to the repository, which is fatal.
  EXPECT_FATAL(Jy::materialRepository.setPrototypeIndexOn(loose));
}

TEST_F(MaterialRepositoryTest, ShutdownReleasesInSlotOrderAndLeavesAnEmptyRegistryAlone) {
  // Shutdown on an empty repository leaves the count at 0.
  Jy::materialRepository.shutdown();
  EXPECT_EQ(Jy::materialRepository.count(), 0);
  Journal journal;
  for (const char* name : {"first", "second", "third"})
    Jy::materialRepository.add(*new Noted(journal, name), false);
  Jy::MaterialPtr held(new Noted(journal, "held"));
  Jy::materialRepository.add(*held, false);
  Jy::materialRepository.shutdown();
  EXPECT_EQ(journal, (Journal{"gone first", "gone second", "gone third"}));
  EXPECT_EQ(Jy::materialRepository.count(), 0);
  // held survives shutdown, and its count falls back to the test's single reference.
  EXPECT_EQ(held->referenceCount, 1);
}

TEST_F(MaterialRepositoryTest, MaterialsTakeTheirTexturesWhenTheyLoadAndKeepThemThroughCleanup) {
  JyTest::FakeFileSystem files;
  // Only wood exists at first; grain is written just before the load.
  files.put("wood.jyt", JyTool::solidPlaneJyt(1, 1, Jy::PixelFormat::R8G8B8A8, {1, 2, 3, 4}));
  Jy::ModelMeta meta;
  Jy::EffectMaterial* material =
      JyTest::readEffectMaterial(JyTest::texturingMaterial("table", {"wood.jyt", "grain.jyt"}), meta);
  ASSERT_NE(material, nullptr);
  Jy::materialRepository.add(*material, false);
  // Reading the material registered its textures.
  const std::int32_t wood = Jy::bitmapRepository.findTexture("wood.jyt");
  const std::int32_t grain = Jy::bitmapRepository.findTexture("grain.jyt");
  ASSERT_GE(wood, 0);
  ASSERT_GE(grain, 0);
  EXPECT_FALSE(material->parameters[0].textureResolved);
  files.put("grain.jyt", JyTool::solidPlaneJyt(1, 1, Jy::PixelFormat::R8G8B8, {7, 7, 7}));
  EXPECT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  // The load resolved every registered material's texture parameters.
  EXPECT_TRUE(material->parameters[0].textureResolved);
  EXPECT_EQ(material->parameters[0].texture.get(), Jy::bitmapRepository.texture(wood));
  EXPECT_EQ(material->parameters[1].texture.get(), Jy::bitmapRepository.texture(grain));
  ASSERT_NE(Jy::bitmapRepository.texture(wood), nullptr);
  // Grows the material and bitmap managers before the upload below.
  Jy::materialRepository.updateMaterialManagers();
  Jy::bitmapRepository.updateBitmapManagers();
  EXPECT_EQ(context->materialManager().count(), material->slotIndex + 1);

  material->upload(*context, true);
  EXPECT_EQ(context->materialManager().entry(material->slotIndex).uploadCount, 1);
  // Textures still held by a live material survive bitmap cleanup.
  Jy::bitmapRepository.cleanup();
  EXPECT_NE(Jy::bitmapRepository.texture(wood), nullptr);
  material->removeFrom(*context);
  // Materials first, then textures: both go.
  const std::int32_t slot = material->slotIndex;
  // Releases the material, which only the repository holds; the bitmap cleanup after it then frees
  // both textures, since nothing else holds them.
  Jy::materialRepository.cleanup();
  Jy::bitmapRepository.cleanup();
  EXPECT_EQ(Jy::bitmapRepository.texture(wood), nullptr);
  EXPECT_EQ(Jy::bitmapRepository.texture(grain), nullptr);
  EXPECT_EQ(Jy::materialRepository.material(slot), nullptr);
}

TEST_F(MaterialRepositoryTest, AnUploadNeedsItsContextTableGrown) {
  auto* material = new PlainMaterial(Jy::PureString("late"));
  Jy::materialRepository.add(*material, false);
  // Added without growing the managers, so the context has no entry for the slot yet and the
  // upload is fatal.
  EXPECT_FATAL(material->upload(*context, true));
  Jy::materialRepository.updateMaterialManagers();
  material->upload(*context, true);
  EXPECT_TRUE(material->isUploadedTo(*context));
  // A new context's table reaches every slot from the start.
  Jy::Display otherDisplay(Jy::DisplayConfig{2, 2});
  Jy::GraphicsContext other(otherDisplay);
  EXPECT_EQ(other.materialManager().count(), Jy::materialRepository.count());
  material->removeFrom(*context);
}

// A material record's base part, little-endian as on this machine.
std::vector<std::uint8_t> record(std::uint32_t nameLength, const char* name, std::int32_t priority,
                                 std::uint8_t flags) {
  // A length of 0xFFFFFFFF marks a record without a name, so no text bytes follow; "glass" gives 4
  // + 5 + 4 + 1 = 14 bytes and the nameless record 9.
  const std::size_t textBytes = nameLength != 0xFFFFFFFFu ? nameLength : 0;
  std::vector<std::uint8_t> bytes(4 + textBytes + 4 + 1);
  std::memcpy(bytes.data(), &nameLength, 4);
  if (textBytes > 0) std::memcpy(bytes.data() + 4, name, textBytes);
  std::memcpy(bytes.data() + 4 + textBytes, &priority, 4);
  bytes.back() = flags;
  return bytes;
}

TEST(Material, ReadsTheRecordsBasePartAndCopiesAndComparesIt) {
  const std::vector<std::uint8_t> named = record(5, "glass", -3, 0x81);
  Jy::MemoryInputStream stream(named.data(), static_cast<std::int32_t>(named.size()));
  Jy::ModelMeta meta;
  PlainMaterial glass(stream, meta);
  EXPECT_EQ(glass.name, "glass");
  EXPECT_EQ(glass.renderPriority, -3);
  EXPECT_EQ(glass.materialFlags, 0x81);
  // A material read from a record starts with a dirty instance hash and no slot or prototype.
  EXPECT_TRUE(glass.instanceHashDirty);
  EXPECT_EQ(glass.slotIndex, -1);
  EXPECT_EQ(glass.prototypeIndex, -1);

  const std::vector<std::uint8_t> anonymous = record(0xFFFFFFFFu, nullptr, 4, 0);
  Jy::MemoryInputStream second(anonymous.data(), static_cast<std::int32_t>(anonymous.size()));
  PlainMaterial unnamed(second, meta);
  EXPECT_TRUE(unnamed.name.isNull());
  EXPECT_EQ(unnamed.renderPriority, 4);

  PlainMaterial fresh;
  // A material built directly starts with a clean hash.
  EXPECT_FALSE(fresh.instanceHashDirty);
  EXPECT_FALSE(fresh.equals__(glass));
  glass.prototypeIndex = 6;
  glass.slotIndex = 3;
  glass.instanceHash = 99;
  // copyTo_ copies the name and prototype index but leaves the target without a slot and with a
  // zeroed, dirty instance hash.
  glass.copyTo_(fresh);
  EXPECT_EQ(fresh.name, "glass");
  EXPECT_EQ(fresh.prototypeIndex, 6);
  EXPECT_EQ(fresh.slotIndex, -1);
  EXPECT_EQ(fresh.instanceHash, 0u);
  EXPECT_TRUE(fresh.instanceHashDirty);
  EXPECT_TRUE(fresh.equals__(glass));
  // Differing flags alone make equals__ false.
  fresh.materialFlags = 1;
  EXPECT_FALSE(fresh.equals__(glass));
}

TEST(Material, TheFamilyRootIsRegisteredAndCannotBeReadItself) {
  const Jy::TypeInfo& root = Jy::Material::staticTypeInfo();
  EXPECT_EQ(root.id(), 0x5000u);
  EXPECT_STREQ(root.name(), "Material");
  const auto* creator = static_cast<const Jy::TypeInfo_WithCreator<Jy::Material_creator>&>(root).creator();
  ASSERT_NE(creator, nullptr);
  Jy::MemoryInputStream empty;
  Jy::ModelMeta meta;
  // The root's creator builds no plain Material and returns nullptr.
  EXPECT_EQ(creator->create(empty, meta), nullptr);
  // The engine numbers the registered classes at start-up.
  Jy::TypeInfo::update();
  PlainMaterial plain;
  EXPECT_TRUE(plain.isInstanceOf(root));
  Jy::TypeInfo::unlink();
}

TEST(Material, JoinsAModelsTableOnce) {
  Jy::ModelMeta table;
  Jy::MaterialPtr a(new PlainMaterial());
  Jy::MaterialPtr b(new PlainMaterial());
  a->addTo(table);
  b->addTo(table);
  // A second addTo of a material already present is ignored.
  a->addTo(table);
  ASSERT_EQ(table.materials.count, 2);
  EXPECT_EQ(table.index(*b), 1);
  // Two references: the test's and the table's single one.
  EXPECT_EQ(a->referenceCount, 2);
}

}  // namespace

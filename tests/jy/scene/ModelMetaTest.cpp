// The index tables: positions handed out once, components by type id, the
// materials table read from a model file, the raw blob collection, file
// names made into paths, and room reserved for a copy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/RecordBytes.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::RecordBytes;

namespace {

TEST(ModelMeta, AddingTwiceReturnsTheFirstPositionAndKeepsOneEntry) {
  ModelMeta meta;
  Transformable a, b;
  SceneTest::RecordingAnimatable animatable;
  EXPECT_EQ(meta.addSpace(a), 0);
  EXPECT_EQ(meta.addSpace(b), 1);
  // Adding a again returns its first position and does not grow the table.
  EXPECT_EQ(meta.addSpace(a), 0);
  EXPECT_EQ(meta.spaces.count, 2);
  EXPECT_EQ(meta.addTransformable(b), 0);
  EXPECT_EQ(meta.addTransformable(b), 0);
  EXPECT_EQ(meta.addAnimatable(animatable), 0);
  // Each table is separate, so a, already a space, is new here at position 1.
  EXPECT_EQ(meta.addAnimatable(a), 1);
  EXPECT_EQ(meta.addAnimatable(animatable), 0);
  EXPECT_EQ(meta.addTexture(7), 0);
  EXPECT_EQ(meta.addTexture(3), 1);
  EXPECT_EQ(meta.addTexture(7), 0);
  EXPECT_EQ(meta.indexOfSpace(b), 1);
  EXPECT_EQ(meta.indexOfTransformable(b), 0);
  // a was added only as a space, never as a transformable, so looking it up as one is fatal.
  EXPECT_FATAL(meta.indexOfTransformable(a));
  Transformable absent;
  EXPECT_FATAL(meta.indexOfSpace(absent));

  SharedPointer<Material> m(new JyTest::PlainMaterial);
  SharedPointer<Material> n(new JyTest::PlainMaterial);
  EXPECT_EQ(meta.add(*m), 0);
  EXPECT_EQ(meta.add(*n), 1);
  EXPECT_EQ(meta.add(*m), 0);
  // Adding m twice leaves one reference held by the meta.
  EXPECT_EQ(m->referenceCount, 2);  // ours and the meta's
  EXPECT_EQ(meta.index(*n), 1);
  JyTest::PlainMaterial other;
  EXPECT_FATAL(meta.index(other));
}

TEST(ModelMeta, ComponentsAreFoundOrMadeByExactTypeId) {
  ModelMeta meta;
  EXPECT_EQ(meta.findModelComponentByTypeId(0xB001), nullptr);
  // find returns null for a missing id, but get treats a missing id as fatal.
  EXPECT_FATAL(meta.getModelComponentByTypeId(0xB001));
  ModelComponent& made = meta.addModelComponent(0xB001);
  EXPECT_EQ(made.typeInfo().id(), 0xB001u);
  EXPECT_EQ(static_cast<ModelComponentCollection_Mesh&>(made).entries.count, 0);
  // Adding an id already present returns the existing component instead of making a second one.
  EXPECT_EQ(&meta.addModelComponent(0xB001), &made);
  EXPECT_EQ(&meta.getModelComponentByTypeId(0xB001), &made);
  ModelComponent& raw = meta.addModelComponent(0xB0FF);
  EXPECT_EQ(&raw, meta.components.items[1]);
  EXPECT_EQ(meta.components.count, 2);
  // The root, an id-0 class and an unknown id cannot be made.
  for (unsigned int id : {0xB000u, 0u, 0xB0AAu}) EXPECT_FATAL(meta.addModelComponent(id)) << std::hex << id;
  EXPECT_EQ(meta.components.count, 2);
}

TEST(ModelMeta, FullPathPutsTheBasePathBeforeRelativeNamesOutsidePackages) {
  struct Case {
    const char* base;
    const char* name;
    const char* path;
  };
  // A relative name gets the base path prefixed; a name starting with '/' or naming another
  // package is taken as it stands, and an empty name yields the base alone.
  const Case cases[] = {
      {"data/table|models/", "tex.jyt", "data/table|models/tex.jyt"},
      {"data/table|models/", "/tex.jyt", "/tex.jyt"},
      {"data/table|models/", "other.jyp|tex.jyt", "other.jyp|tex.jyt"},
      {"data/table|models/", "", "data/table|models/"},
      {"models/", "sub/tex.jyt", "models/sub/tex.jyt"},
      {"", "tex.jyt", "tex.jyt"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    ModelMeta meta;
    meta.basePath.set(c.base, static_cast<std::int32_t>(std::string(c.base).size()));
    const String path = meta.fullPath(PureString(c.name));
    // An empty result may carry null data, so null is mapped to the empty string before comparing.
    EXPECT_EQ(std::string(path.data == nullptr ? "" : path.data, static_cast<std::size_t>(path.length)),
              c.path)
        << c.base << " + " << c.name;
  }
}

TEST(ModelMeta, ReserveForGivesExactlyTheRoomForBothTables) {
  ModelMeta meta, other;
  Transformable nodes[5];
  for (int i = 0; i < 3; ++i) meta.addSpace(nodes[i]);
  for (int i = 0; i < 5; ++i) {
    other.addSpace(nodes[i]);
    other.addTransformable(nodes[i]);
    other.addAnimatable(nodes[i]);
  }
  SharedPointer<Material> m(new JyTest::PlainMaterial);
  other.add(*m);
  meta.reserveFor(other);
  // Room is for the sum of both metas: 3 spaces of its own plus 5 from other makes 8;
  // transformables 0+5, animatables 0+5, materials 0+1.
  EXPECT_EQ(meta.spaces.capacity, 8);
  EXPECT_EQ(meta.transformables.capacity, 5);
  EXPECT_EQ(meta.animatables.capacity, 5);
  EXPECT_EQ(meta.materials.capacity, 1);
  // Never less than there is.
  meta.reserveFor(ModelMeta{});
  EXPECT_EQ(meta.spaces.capacity, 8);
}

TEST(ModelMeta, TheMaterialsTableMakesAndRegistersEachMaterial) {
  ModelMeta meta;
  RecordBytes table;
  table.u32(2);
  const JyTool::TypedRecord records[] = {SceneTest::testMaterial("meta-test-first"),
                                         SceneTest::testMaterial(nullptr)};
  // The table is a count followed by each record's type id and body.
  for (const auto& r : records) table.u32(r.typeId).raw(r.body);
  MemoryInputStream stream(table.data(), table.size());
  ASSERT_TRUE(meta.load_(stream));
  ASSERT_EQ(meta.materials.count, 2);
  EXPECT_TRUE(meta.materials.items[0]->name == "meta-test-first");
  // A slot index of 0 or more shows that each material was registered.
  EXPECT_GE(meta.materials.items[0]->slotIndex, 0);
  EXPECT_GE(meta.materials.items[1]->slotIndex, 0);
  EXPECT_EQ(meta.materials.items[1]->referenceCount, 2);  // the meta's and the registry's
  // While read, each registered its first animatable.
  EXPECT_EQ(meta.animatables.count, 2);
  // The materials are released before the repository is cleaned up.
  meta.materials.destroy();
  materialRepository.cleanup();
}

TEST(RawCollection, StoresEqualBlobsOnceAndReadsItsRecord) {
  ModelComponentRawCollection raw;
  const std::uint8_t a[] = {1, 2, 3};
  const std::uint8_t b[] = {1, 2};
  // Blobs are compared by content: a gets 0, b gets 1, and a again returns 0.
  EXPECT_EQ(raw.add(a, 3), 0);
  EXPECT_EQ(raw.add(b, 2), 1);
  EXPECT_EQ(raw.add(a, 3), 0);
  EXPECT_EQ(raw.add(nullptr, 0), 2);
  // A zero-length add equals the empty blob stored at 2, whatever the pointer.
  EXPECT_EQ(raw.add(b, 0), 2);
  EXPECT_EQ(raw.blobs.count, 3);

  ModelMeta meta;
  RecordBytes record;
  // Count 3 with {9,8}, {} and {9,8}: load stores the duplicate, but a later add of {9,8} finds
  // the first, at 0.
  record.u32(3).block({9, 8}).block({}).block({9, 8});
  MemoryInputStream stream(record.data(), record.size());
  ASSERT_TRUE(raw.load(stream, meta));
  ASSERT_EQ(raw.blobs.count, 3);  // stored as read
  EXPECT_EQ(raw.blobs.items[2].count, 2);
  EXPECT_EQ(raw.blobs.items[2].items[1], 8);
  EXPECT_EQ(raw.add(raw.blobs.items[0].items, 2), 0);

  RecordBytes empty;
  empty.u32(0);
  MemoryInputStream emptyStream(empty.data(), empty.size());
  // A record with count 0 replaces what the previous load stored.
  ASSERT_TRUE(raw.load(emptyStream, meta));
  EXPECT_EQ(raw.blobs.count, 0);

  // Count 2 with one block, a block length of 0x80000000, and a huge count with no data; each must
  // fail and leave no blobs.
  for (const RecordBytes& bad : {RecordBytes{}.u32(2).block({1}), RecordBytes{}.u32(1).u32(0x80000000u),
                                 RecordBytes{}.u32(0x40000000u)}) {
    MemoryInputStream badStream(bad.data(), bad.size());
    EXPECT_FALSE(raw.load(badStream, meta));
    EXPECT_EQ(raw.blobs.count, 0);
  }
}

}  // namespace

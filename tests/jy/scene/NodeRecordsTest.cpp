// Node records read through the node family's creators: the transform part
// every kind starts with, each kind's own fields, refusals of records that
// cannot be used, and node copies.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/scene/BezierSpline.h"
#include "jy/scene/Camera.h"
#include "jy/scene/ForceField.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Light.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/TransformableMesh.h"
#include "jy/scene/TransformableSpline.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jym/JymWriter.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::RecordBytes;
using NodeFields = JyTool::Node;

namespace {

// Scale 2 on x and a move by (1, -2, 3.5) in entries 12 to 14; m[13] = -2 and m[14] = 3.5 are the
// values that the camera and copy checks look for.
JyTool::Matrix placed() {
  JyTool::Matrix m = JyTool::identityMatrix;
  m[0] = 2.0f;
  m[12] = 1.0f;
  m[13] = -2.0f;
  m[14] = 3.5f;
  return m;
}

// The transform part of a record of the kind; the kind's fields go after it.
RecordBytes head(std::uint32_t typeId, NodeFields fields) {
  // Taking the fields by value lets each call set its own type id without touching the caller's
  // copy.
  fields.typeId = typeId;
  return JyTool::writeTransformPart(fields);
}

// A mesh collection with `count` general meshes without surfaces, the
// second one (when present) stored with id 0.
RecordBytes meshCollectionRecord(int count) {
  RecordBytes r;
  r.u32(static_cast<std::uint32_t>(count));
  // Each entry is a mesh of kind 0xC001: four floats whose last is 1 + i, then a zero u32.
  for (int i = 0; i < count; ++i) r.u32(0xC001).fs({0.0f, 0.0f, 0.0f, 1.0f + static_cast<float>(i)}).u32(0);
  return r;
}

class NodeRecordsTest : public ::testing::Test {
 protected:
  // The kind tree must be built before ecreateStored can find a creator by id.
  void SetUp() override { TypeInfo::update(); }

  // Reads one record; the node (or null) and the reader's answer.
  bool read(const RecordBytes& record, std::unique_ptr<Space>& node) { return read(record, node, meta); }
  // The node and the result come back apart because id 0 reads as success with no node; unique_ptr
  // takes the node, so each read frees the previous one.
  bool read(const RecordBytes& record, std::unique_ptr<Space>& node, ModelMeta& into) {
    MemoryInputStream stream(record.data(), record.size());
    Space* raw = nullptr;
    const bool ok = Space::ecreateStored(stream, into, raw);
    node.reset(raw);
    return ok;
  }

  // Shared by every read in a test, so cases clear its spaces and transformables lists between
  // reads.
  ModelMeta meta;
};

TEST_F(NodeRecordsTest, TransformPartRoundTrips) {
  struct Case {
    NodeFields fields;
    bool visible;
  };
  NodeFields named;
  named.name = "flipper";
  named.nodeFlags = 0x11;
  named.userFlags = 0x80000001u;
  named.userText = "physics=1";
  named.userData = {1, 2, 0, 255};
  named.local = placed();
  NodeFields hidden;
  hidden.flags = 0x3;  // bit 0 hides; the others mean nothing
  hidden.userText = "";
  // The cases cover every field set, the hidden flag with empty user text, and all defaults.
  const Case cases[] = {{named, true}, {hidden, false}, {NodeFields{}, true}};
  for (const Case& c : cases) {
    RecordBytes record;
    record.raw(head(0x1001, c.fields));
    std::unique_ptr<Space> node;
    ASSERT_TRUE(read(record, node));
    ASSERT_NE(node, nullptr);
    // Kind 0x1001 reads as a plain Transformable.
    auto& t = static_cast<Transformable&>(*node);
    EXPECT_EQ(&t.typeInfo(), &Transformable::staticTypeInfo());
    EXPECT_EQ(t.visible, c.visible);
    if (!c.fields.name) {
      // A missing name reads back as a null string, not an empty one.
      EXPECT_TRUE(t.name.isNull());
    } else {
      EXPECT_TRUE(t.name == PureString(c.fields.name->c_str()));
    }
    EXPECT_EQ(t.nodeFlags, c.fields.nodeFlags);
    EXPECT_EQ(t.userFlags, c.fields.userFlags);
    if (!c.fields.userText) {
      // Absent user text leaves data null; empty text, as in the hidden case, still goes through
      // the length comparison below.
      EXPECT_EQ(t.userText.data, nullptr);
    } else {
      EXPECT_EQ(std::string(t.userText.data, static_cast<std::size_t>(t.userText.length)),
                *c.fields.userText);
    }
    ASSERT_EQ(t.userData.count, static_cast<std::int32_t>(c.fields.userData.size()));
    for (std::size_t i = 0; i < c.fields.userData.size(); ++i)
      EXPECT_EQ(t.userData.items[i], c.fields.userData[i]);
    // The sixteen matrix floats must read back bit for bit.
    EXPECT_EQ(std::memcmp(t.localMatrix.m, c.fields.local.data(), sizeof(t.localMatrix.m)), 0);
    // A root's world matrix is its local one.
    EXPECT_EQ(std::memcmp(t.worldMatrix().m, c.fields.local.data(), sizeof(t.localMatrix.m)), 0);
    // The node registered itself as a space and as a transform node.
    ASSERT_EQ(meta.spaces.count, 1);
    EXPECT_EQ(meta.spaces.items[0], node.get());
    ASSERT_EQ(meta.transformables.count, 1);
    EXPECT_EQ(meta.transformables.items[0], &t);
    // Clearing both lists keeps the next case's count of 1 meaningful.
    meta.spaces.destroy();
    meta.transformables.destroy();
  }
}

TEST_F(NodeRecordsTest, CamerasLightsAndFieldsReadTheirOwnFields) {
  NodeFields fields;
  fields.name = "n";
  fields.local = placed();

  RecordBytes ortho;
  // Six floats, of which the first is left, the fourth is top and the sixth is farZ.
  ortho.raw(head(0x1201, fields)).fs({-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 50.0f});
  std::unique_ptr<Space> node;
  ASSERT_TRUE(read(ortho, node));
  auto* oc = dynamic_cast<OrthoCamera*>(node.get());
  ASSERT_NE(oc, nullptr);
  EXPECT_EQ(oc->orthoFrustum.left, -2.0f);
  EXPECT_EQ(oc->orthoFrustum.top, 1.0f);
  EXPECT_EQ(oc->orthoFrustum.farZ, 50.0f);
  EXPECT_EQ(oc->localMatrix.m[14], 3.5f);

  RecordBytes perspective;
  // Four floats: the first reads back as the horizontal fov, the second as the aspect ratio and
  // the fourth as farZ.
  perspective.raw(head(0x1202, fields)).fs({1.2f, 1.5f, 0.1f, 100.0f});
  ASSERT_TRUE(read(perspective, node));
  auto* pc = dynamic_cast<PerspectiveCamera*>(node.get());
  ASSERT_NE(pc, nullptr);
  EXPECT_FLOAT_EQ(pc->perspective().horizontalFov(), 1.2f);
  EXPECT_FLOAT_EQ(pc->perspective().aspectRatio(), 1.5f);
  EXPECT_FLOAT_EQ(pc->perspective().farZ(), 100.0f);

  RecordBytes directional;
  directional.raw(head(0x1101, fields))
      .fs({9.0f, 9.0f, 9.0f, 9.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 3.0f});
  ASSERT_TRUE(read(directional, node));
  auto* dl = dynamic_cast<DirectionalLight*>(node.get());
  ASSERT_NE(dl, nullptr);
  EXPECT_EQ(dl->colour[2], 0.3f);
  EXPECT_EQ(dl->secondColour[3], 0.8f);
  EXPECT_EQ(dl->multiplier, 3.0f);
  EXPECT_EQ(dl->flag, 1);

  RecordBytes ambient;
  ambient.raw(head(0x1102, fields)).u32(0xCAFEF00D);
  ASSERT_TRUE(read(ambient, node));
  auto* al = dynamic_cast<AmbientLight*>(node.get());
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->value, 0xCAFEF00Du);

  RecordBytes constant;
  // Three floats for the vector, z last.
  constant.raw(head(0xA001, fields)).fs({0.0f, 0.0f, -9.8f});
  ASSERT_TRUE(read(constant, node));
  auto* cf = dynamic_cast<ForceField_Constant*>(node.get());
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(cf->vector.z, -9.8f);

  RecordBytes quadratic;
  quadratic.raw(head(0xA002, fields)).f(4.0f);
  ASSERT_TRUE(read(quadratic, node));
  auto* qf = dynamic_cast<ForceField_PointQuadraticDecay*>(node.get());
  ASSERT_NE(qf, nullptr);
  EXPECT_EQ(qf->strength, 4.0f);

  RecordBytes exponential;
  // Strength, then decay.
  exponential.raw(head(0xA003, fields)).fs({2.0f, 0.5f});
  ASSERT_TRUE(read(exponential, node));
  auto* ef = dynamic_cast<ForceField_PointExponentialDecay*>(node.get());
  ASSERT_NE(ef, nullptr);
  EXPECT_EQ(ef->strength, 2.0f);
  EXPECT_EQ(ef->decay, 0.5f);
}

TEST_F(NodeRecordsTest, SplineNodeOwnsItsSplinesAndKeepsEmptyEntries) {
  RecordBytes record;
  // Three spline entries follow the transform part.
  record.raw(head(0x1021, NodeFields{})).u32(3);
  record.u32(0x10001).u32(1).fs({1, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});  // a straight line from (1, 2, 3)
  record.u32(0);                                                        // an empty entry
  record.u32(0x10001).u32(1).fs({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  std::unique_ptr<Space> node;
  ASSERT_TRUE(read(record, node));
  auto* spline = dynamic_cast<Transformable_Spline3*>(node.get());
  ASSERT_NE(spline, nullptr);
  // The empty entry keeps its place as null, so the count stays 3.
  ASSERT_EQ(spline->splines.count, 3);
  ASSERT_NE(spline->splines.items[0], nullptr);
  EXPECT_EQ(spline->splines.items[1], nullptr);
  // One segment with x = 1 + u, y = 2 and z = 3 ends at (2, 2, 3) for t = 1.
  const Point3_float end = spline->splines.items[0]->getByT_float(1.0f);
  EXPECT_EQ(end.x, 2.0f);
  EXPECT_EQ(end.y, 2.0f);
}

TEST_F(NodeRecordsTest, MeshNodeTakesItsMeshFromTheCollection) {
  const RecordBytes collectionRecord = meshCollectionRecord(2);
  MemoryInputStream collectionStream(collectionRecord.data(), collectionRecord.size());
  // The collection must be in the meta before the node is read, because the node looks up its mesh
  // there by position.
  auto& collection = static_cast<ModelComponentCollection_Mesh&>(meta.addModelComponent(0xB001));
  ASSERT_TRUE(collection.load(collectionStream, meta));

  RecordBytes record;
  // The u32 after the transform part is the position in the collection, so 1 picks the second
  // entry.
  record.raw(head(0x1002, NodeFields{})).u32(1);
  std::unique_ptr<Space> node;
  ASSERT_TRUE(read(record, node));
  auto* meshNode = dynamic_cast<Transformable_Mesh*>(node.get());
  ASSERT_NE(meshNode, nullptr);
  EXPECT_EQ(meshNode->mesh(), collection.entries.items[1]);
  EXPECT_EQ(collection.entries.items[1]->referenceCount, 2);  // the collection's and the node's

  // A copy shares the mesh, or gets its own with copy flag bit 1.
  std::unique_ptr<Space> shared(node->clone(0, meta, meta));
  // Flags 0 make the copy point at the very same mesh.
  EXPECT_EQ(static_cast<Transformable_Mesh&>(*shared).mesh(), collection.entries.items[1]);
  // cloneCopyMesh gives the copy an equal mesh of its own, with a reference count of 1.
  std::unique_ptr<Space> own(node->clone(Transformable_Mesh::cloneCopyMesh, meta, meta));
  Mesh* copied = static_cast<Transformable_Mesh&>(*own).mesh();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, collection.entries.items[1]);
  EXPECT_TRUE(copied->equals(*collection.entries.items[1]));
  EXPECT_EQ(copied->referenceCount, 1);
}

// Every case must fail, return no node and leave both registration lists empty in the meta it was
// read into.
TEST_F(NodeRecordsTest, UnusableRecordsFailAndLeaveNothingRegistered) {
  const RecordBytes collectionRecord = meshCollectionRecord(1);
  MemoryInputStream collectionStream(collectionRecord.data(), collectionRecord.size());
  ASSERT_TRUE(static_cast<ModelComponentCollection_Mesh&>(meta.addModelComponent(0xB001))
                  .load(collectionStream, meta));
  // An empty meta for the case that needs no collection to exist.
  ModelMeta withoutCollection;

  struct Case {
    const char* what;
    RecordBytes record;
    bool withCollection;
  };
  const auto transform = [](std::uint32_t id) {
    RecordBytes r;
    r.raw(head(id, NodeFields{}));
    return r;
  };
  const auto withConstraint = [] {
    RecordBytes r;
    r.raw(head(0x1001, NodeFields{}));
    r.bytes.erase(r.bytes.end() - 4, r.bytes.end());  // drop the 0 id that ends the constraints
    // An unknown constraint id, 0xD0FF, with three zero u32s and nothing after them.
    return r.u32(0xD0FF).u32(0).u32(0).u32(0);
  }();
  const auto hugeText = [] {
    RecordBytes r;
    // Built by hand: id, flags, a zero u32, 255 for no name, node and user flags, then a user text
    // length far beyond the record.
    r.u32(0x1001).u32(0).u32(0).u8(255).u32(0).u32(0).u32(0x7FFFFFF0u);
    return r;
  }();
  const auto hugeData = [] {
    RecordBytes r;
    // As above, but 0xFFFFFFFF for no user text, then a user data length of 1000 with only one
    // byte behind it.
    r.u32(0x1001).u32(0).u32(0).u8(255).u32(0).u32(0).u32(0xFFFFFFFFu).u32(1000);
    return r.u8(1);
  }();
  // Each count is refused when it promises more than the remaining bytes; mesh positions 1 and
  // 0xFFFFFFFF lie past a one-entry collection.
  const Case cases[] = {
      {"unknown kind", transform(0x1234), true},
      {"abstract camera", transform(0x1200), true},
      {"abstract light", transform(0x1100), true},
      {"abstract force field", transform(0xA000), true},
      {"abstract effect element", transform(0x4000), true},
      {"constraint of an unknown kind", withConstraint, true},
      {"user text longer than the record", hugeText, true},
      {"user data longer than the record", hugeData, true},
      {"mesh position past the collection", transform(0x1002).u32(1), true},
      {"mesh position far past the collection", transform(0x1002).u32(0xFFFFFFFFu), true},
      {"mesh node without a collection", transform(0x1002).u32(0), false},
      {"spline count beyond the data", transform(0x1021).u32(0x40000000u), true},
      {"strip count beyond the data", transform(0x1020).u32(0x10000000u), true},
      {"point count beyond the data", transform(0x1020).u32(1).u32(0x08000000u).fs({0, 0, 0}).u8(1), true},
      {"strip without its closed byte", transform(0x1020).u32(1).u32(1).fs({0, 0, 0}), true},
      {"sphere without its radius", transform(0x1004), true},
      {"rectangle with one value", transform(0x1009).f(1.0f), true},
      {"spline of an unknown kind", transform(0x1021).u32(1).u32(0x10099), true},
      {"spline with too many segments", transform(0x1021).u32(1).u32(0x10001).u32(1000), true},
  };
  for (const Case& c : cases) {
    // Any registration that a failed read leaves behind shows up in this meta's counts.
    ModelMeta& into = c.withCollection ? meta : withoutCollection;
    std::unique_ptr<Space> node;
    EXPECT_FALSE(read(c.record, node, into)) << c.what;
    EXPECT_EQ(node, nullptr) << c.what;
    EXPECT_EQ(into.spaces.count, 0) << c.what;
    EXPECT_EQ(into.transformables.count, 0) << c.what;
  }
  // Id 0 is no node, and no failure.
  RecordBytes none;
  none.u32(0);
  std::unique_ptr<Space> node;
  EXPECT_TRUE(read(none, node));
  EXPECT_EQ(node, nullptr);
}

TEST_F(NodeRecordsTest, EveryCutRecordFailsWithoutLeavingTheNodeRegistered) {
  NodeFields fields;
  fields.name = "cam";
  fields.userText = "text";
  fields.userData = {1, 2, 3};
  // A perspective camera, a directional light and a plain transform node, each with name, user
  // text and user data, so the cuts fall inside every variable-length field.
  for (std::uint32_t kind : {0x1202u, 0x1101u, 0x1001u}) {
    RecordBytes full;
    full.raw(head(kind, fields));
    if (kind == 0x1202u) full.fs({1.0f, 1.0f, 0.5f, 10.0f});
    if (kind == 0x1101u) full.fs({0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2});
    std::unique_ptr<Space> node;
    // The full record must read, so each failure below comes from the cut alone.
    ASSERT_TRUE(read(full, node));
    ASSERT_NE(node, nullptr);
    // Clear the full read's registrations so the prefix checks start from zero.
    meta.spaces.destroy();
    meta.transformables.destroy();
    // Every shorter prefix past the type id is refused, never read past.
    for (std::size_t cut = 4; cut < full.bytes.size(); ++cut) {
      RecordBytes prefix;
      prefix.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      // The 4-byte prefix holds only the type id; the longest prefix is one byte short.
      EXPECT_FALSE(read(prefix, node)) << std::hex << kind << std::dec << " cut at " << cut;
      EXPECT_EQ(node, nullptr);
      EXPECT_EQ(meta.spaces.count, 0);
      EXPECT_EQ(meta.transformables.count, 0);
    }
  }
}

// For each kind, clones made with and without cloneShareName must keep the node and user fields
// and come back as the listed type.
TEST_F(NodeRecordsTest, CopiesShareTheNameOnlyWhenAskedAndKeepTheKindWhereItHasOne) {
  NodeFields fields;
  fields.name = "lamp";
  fields.nodeFlags = 1;
  fields.userFlags = 6;
  fields.userText = "t";
  fields.userData = {7, 8};
  fields.local = placed();
  struct Case {
    std::uint32_t id;
    RecordBytes own;
    const TypeInfo* copyKind;
  };
  // Each case holds a kind id, the kind's own fields, and the type the copy must have.
  const Case cases[] = {
      {0x1001, RecordBytes{}, &Transformable::staticTypeInfo()},
      {0x1201, RecordBytes{}.fs({-1, 1, -1, 1, 1, 10}), &OrthoCamera::staticTypeInfo()},
      {0x1202, RecordBytes{}.fs({1, 1, 1, 10}), &PerspectiveCamera::staticTypeInfo()},
      {0x1101, RecordBytes{}.fs({0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2}),
       &DirectionalLight::staticTypeInfo()},
      {0xA001, RecordBytes{}.fs({0, 1, 0}), &ForceField_Constant::staticTypeInfo()},
      // The point fields and spline nodes copy as plain transform nodes.
      {0xA003, RecordBytes{}.fs({1, 1}), &Transformable::staticTypeInfo()},
      {0x1021, RecordBytes{}.u32(0), &Transformable::staticTypeInfo()},
  };
  for (const Case& c : cases) {
    RecordBytes record;
    record.raw(head(c.id, fields));
    // The kind's own bytes go right after the transform part.
    record.bytes.insert(record.bytes.end(), c.own.bytes.begin(), c.own.bytes.end());
    std::unique_ptr<Space> node;
    ASSERT_TRUE(read(record, node)) << std::hex << c.id;
    // A marker value in the first app slot, checked on each copy.
    node->appSlots[0] = &meta;
    // Flags 0 leave the copy's name null; cloneShareName keeps it.
    for (std::uint32_t flags : {0u, Space::cloneShareName}) {
      std::unique_ptr<Space> copy(node->clone(flags, meta, meta));
      EXPECT_EQ(&copy->typeInfo(), c.copyKind) << std::hex << c.id;
      EXPECT_EQ(copy->name.isNull(), flags == 0) << std::hex << c.id;
      EXPECT_EQ(copy->nodeFlags, 1u);
      EXPECT_EQ(copy->userFlags, 6u);
      EXPECT_EQ(copy->userText, PureString("t"));
      ASSERT_EQ(copy->userData.count, 2);
      EXPECT_EQ(copy->userData.items[1], 8);
      EXPECT_EQ(copy->appSlots[0], &meta);
      // Copies start fully dirty and without a parent.
      EXPECT_EQ(copy->dirtyFlags, Space::dirtyAll);
      EXPECT_EQ(copy->parent, nullptr);
      // m[13] = -2 from placed shows that the local matrix was copied.
      EXPECT_EQ(static_cast<Transformable&>(*copy).localMatrix.m[13], -2.0f);
    }
  }
}

TEST_F(NodeRecordsTest, EveryKindIsLinkedAndRegistered) {
  // Each ForceLink marker must read 1.
  EXPECT_EQ(ForceLink::all, 1);
  EXPECT_EQ(ForceLink::Fp::all, 1);
  EXPECT_EQ(ForceLink::allGeneral, 1);
  // Every node kind id must find a creator under the Space root, including 0x4000, which the
  // reader refuses as a record.
  for (unsigned id : {0x1001u, 0x1002u, 0x1004u, 0x1005u, 0x1006u, 0x1007u, 0x1008u, 0x1009u, 0x1020u,
                      0x1021u, 0x1101u, 0x1102u, 0x1201u, 0x1202u, 0x4000u, 0xA001u, 0xA002u, 0xA003u}) {
    EXPECT_NE(Space::staticTypeInfo().find(id), nullptr) << std::hex << id;
  }
  // Mesh and spline kinds sit under their own roots.
  EXPECT_NE(Mesh::staticTypeInfo().find(0xC001), nullptr);
  EXPECT_NE(Spline3_float::staticTypeInfo().find(0x10001), nullptr);
}

}  // namespace

// The registry of channel kinds: ids, names and parents as files name them,
// lookup within the channel family (aliases followed), abstract kinds that
// cannot be read, and the shared count of a channel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jy/core/SharedPointer.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Animation.h"
#include "jy/scene/ScalarChannels.h"
#include "tests/jy/scene/ChannelBytes.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::AnimationChannel_float;
using Jy::TypeInfo;

// An id registered only here, standing in for the linear kind.
TypeInfo aliasEntry(0x3FF0, "Test::AliasOfLinear", AnimationChannel_float::m_stypeInfo);

// One expected registry entry: the id written in files, the name, the parent's id, and whether the
// kind is abstract, meaning findCreator finds it but its creator makes nothing from a body.
struct KindRow {
  unsigned int id;
  const char* name;
  unsigned int parentId;  // 0: a family root
  bool abstract;
};

// Rows follow the order registeredKinds lists its entries, since the first test compares them
// index by index. That order is not id order: 0x3008 comes before 0x3007, and the 0x304x rows
// follow 0x3061. A new kind's row goes where the registry lists it.
const KindRow expectedKinds[] = {
    {0x3000, "AnimationChannel", 0, true},
    {0x3001, "AnimationChannel_float", 0x3000, true},
    {0x3002, "AnimationChannel_float_float", 0x3001, true},
    {0x3003, "AnimationChannel_float_Linear_float", 0x3002, false},
    {0x3004, "AnimationChannel_float_Bezier_float", 0x3002, false},
    {0x3005, "AnimationChannel_float_MaxTcb_float", 0x3002, false},
    {0x3006, "AnimationChannel_float_Constant_float", 0x3002, false},
    {0x3008, "AnimationChannel_float_MaxNoise_float", 0x3002, false},
    {0x3007, "AnimationChannel_float_List_float", 0x3002, false},
    {0x3040, "AnimationChannel_float_Point3_float", 0x3001, true},
    {0x3060, "AnimationChannel_float_bool", 0x3001, true},
    {0x3061, "AnimationChannel_float_List_bool", 0x3060, false},
    {0x3041, "AnimationChannel_float_Linear_Point3_float", 0x3040, false},
    {0x3042, "AnimationChannel_float_Bezier_Point3_float", 0x3040, false},
    {0x3043, "AnimationChannel_float_MaxTcb_Point3_float", 0x3040, false},
    {0x3080, "AnimationChannel_float_Quaternion_float", 0x3001, true},
    {0x3081, "AnimationChannel_float_Slerp_Quaternion_float", 0x3080, false},
    {0x3082, "AnimationChannel_float_Lerp_Quaternion_float", 0x3080, false},
    {0x3083, "AnimationChannel_float_Lerp_Quaternion_float_A", 0x3080, false},
    {0x3200, "AnimationChannel_float_Channel3", 0x3001, false},
    {0x3201, "AnimationChannel_float_IndependentEulerAngles3_float", 0x3001, false},
    {0x3220, "AnimationChannel_float_Transform", 0x3001, false},
    {0x3221, "AnimationChannel_float_Matrix3x4", 0x3001, false},
    {0x3223, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float", 0x3001, false},
    {0x3225, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A", 0x3001, false},
    {0x3224, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float", 0x3001,
     false},
    {0x3226, "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A",
     0x3001, false},
    {0x3227, "AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float", 0x3001, false},
};

TEST(ChannelRegistry, KindsCarryTheirStoredIdsNamesAndParents) {
  // registeredKinds returns a count plus entry pointers. The count must equal the row count before
  // the loop indexes both arrays with the same i.
  const AnimationChannel_float::KindList list = AnimationChannel_float::registeredKinds();
  ASSERT_EQ(list.count, static_cast<int>(std::size(expectedKinds)));
  for (int i = 0; i < list.count; ++i) {
    const KindRow& row = expectedKinds[i];
    const TypeInfo& entry = *list.entries[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(entry.id(), row.id);
    EXPECT_STREQ(entry.name(), row.name);
    // A parentId of 0 marks the root 0x3000, which must have no parent. Every other row's parent
    // is matched by its id, not by pointer.
    if (row.parentId == 0) {
      EXPECT_EQ(entry.parent(), nullptr);
    } else {
      ASSERT_NE(entry.parent(), nullptr);
      EXPECT_EQ(entry.parent()->id(), row.parentId);
    }
    // Whatever its depth in the tree, each kind must derive from the AnimationChannel root type
    // info.
    EXPECT_TRUE(entry.isA(Jy::AnimationChannel::staticTypeInfo()));
  }
}

TEST(ChannelRegistry, LookupStaysInsideTheFloatChannelFamily) {
  // The family root lies outside the subtree the loader searches.
  EXPECT_EQ(AnimationChannel_float::findCreator(0x3000), nullptr);
  // Id 0 and ids that no row holds, such as the gap 0x3222 and 0x1001, find no creator.
  EXPECT_EQ(AnimationChannel_float::findCreator(0), nullptr);
  EXPECT_EQ(AnimationChannel_float::findCreator(0x3222), nullptr);
  EXPECT_EQ(AnimationChannel_float::findCreator(0x1001), nullptr);
  for (const KindRow& row : expectedKinds) {
    // Every row but the root must be found, abstract kinds included.
    if (row.id == 0x3000) continue;
    SCOPED_TRACE(row.name);
    EXPECT_NE(AnimationChannel_float::findCreator(row.id), nullptr);
  }
}

TEST(ChannelRegistry, AbstractKindsAreFoundButCannotBeRead) {
  // A zeroed 64-byte body gives the creator enough bytes to read, so a null result comes from the
  // kind being abstract, not from a short stream.
  const std::uint8_t body[64] = {};
  for (const KindRow& row : expectedKinds) {
    if (!row.abstract || row.id == 0x3000) continue;
    SCOPED_TRACE(row.name);
    const Jy::AnimationChannel_creator* creator = AnimationChannel_float::findCreator(row.id);
    ASSERT_NE(creator, nullptr);
    Jy::MemoryInputStream stream(body, sizeof(body));
    EXPECT_EQ(creator->create(stream), nullptr);
    // As a stored record too.
    std::uint8_t record[68] = {};
    // The stored form is the four-byte id, copied in host byte order, followed by 64 zero bytes.
    // refused checks that the stored path also turns the abstract kind down.
    std::memcpy(record, &row.id, 4);
    Jy::MemoryInputStream stored(record, sizeof(record));
    EXPECT_TRUE(SceneTest::refused(stored));
  }
}

TEST(ChannelRegistry, StoredRecordsMakeChannelsOfTheirKind) {
  for (const KindRow& row : expectedKinds) {
    // The Euler kind needs all three angles (its own tests).
    if (row.abstract || row.id == 0x3201) continue;
    SCOPED_TRACE(row.name);
    // A body of one key, zeros, fits every keyed kind here; the others read
    // what they need and leave the rest.
    std::vector<std::uint8_t> record(4 + 4 + 128, 0);
    std::memcpy(record.data(), &row.id, 4);
    // The composite kinds read part ids there: all absent.
    if (row.id != 0x3200 && row.id != 0x3220) record[4] = 1;
    Jy::MemoryInputStream stream(record.data(), static_cast<std::int32_t>(record.size()));
    AnimationChannel_float* made = nullptr;
    // ecreateStored reports success through its return value and hands the channel back through
    // the reference. The unique_ptr owns it, so it is deleted even when a later assertion fails.
    EXPECT_TRUE(AnimationChannel_float::ecreateStored(stream, made));
    std::unique_ptr<AnimationChannel_float> channel(made);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->typeInfo().id(), row.id);
    // A freshly made channel has no holders yet, so its shared count starts at 0.
    EXPECT_EQ(channel->referenceCount, 0);
  }
}

TEST(ChannelRegistry, StoredIdZeroIsNoChannelAndUnknownIdsAreRefused) {
  const std::uint8_t zero[] = {0, 0, 0, 0, 0xEE};
  Jy::MemoryInputStream stream(zero, sizeof(zero));
  AnimationChannel_float* none = nullptr;
  // Id 0 is a valid record meaning no channel: the call succeeds with a null result.
  EXPECT_TRUE(AnimationChannel_float::ecreateStored(stream, none));
  EXPECT_EQ(none, nullptr);
  // Only the four id bytes are consumed; the trailing 0xEE stays unread at position 4.
  EXPECT_EQ(stream.getPosition(), 4);
  // Each id is the abstract root, a gap in the table, an id outside the table, or all ones. Each
  // is written with 36 zero bytes after it and must be refused.
  for (unsigned int id : {0x3000u, 0x3009u, 0x3222u, 0x1001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    std::uint8_t record[40] = {};
    std::memcpy(record, &id, 4);
    Jy::MemoryInputStream s(record, sizeof(record));
    EXPECT_TRUE(SceneTest::refused(s));
  }
}

TEST(ChannelRegistry, AliasIdsAreFollowed) {
  // aliasEntry is a namespace-scope entry, so a test can change its alias id. Pointing it at
  // 0x3003 makes 0x3FF0 resolve to the linear kind's creator.
  aliasEntry.setAliasId(0x3003);
  EXPECT_EQ(AnimationChannel_float::findCreator(0x3FF0),
            AnimationChannel_float::findCreator(Jy::AnimationChannel_float_Linear_float::typeId));
  // The lookup must stop with null instead of following 0x3FF0 to itself without end.
  aliasEntry.setAliasId(0x3FF0);  // a loop ends as unknown
  EXPECT_EQ(AnimationChannel_float::findCreator(0x3FF0), nullptr);
  // Resetting the alias to 0 leaves the global entry unaliased for any later test.
  aliasEntry.setAliasId(0);
}

TEST(ChannelRegistry, EveryHolderCountsOnce) {
  // The channel is made with new because its holders share it: whichever releases the last count
  // destroys it, so no delete follows.
  auto* channel = new Jy::AnimationChannel_float_Constant_float(2.0f);
  EXPECT_EQ(channel->referenceCount, 0);
  {
    Jy::Fp::Animation animation;
    animation.nodes.add().channel = channel;
    SceneTest::RecordingAnimatable target;
    Jy::Fp::AnimationInstance first;
    Jy::Fp::AnimationInstance second;
    first.add(&target, 0, channel);
    second.add(&target, 0, channel);
    // 3 is the animation node plus one binding in each instance. Binding both instances to the
    // same target still counts each binding once.
    EXPECT_EQ(channel->referenceCount, 3);
    // Releasing one instance's bindings drops exactly its one count.
    first.releaseBindings();
    EXPECT_EQ(channel->referenceCount, 2);
  }
  // The last holder destroyed it; a fresh one starts at 0 again.
  std::unique_ptr<AnimationChannel_float> copy(Jy::AnimationChannel_float_Constant_float(5.0f).clone());
  // clone copies the channel but not its count. The copy of a temporary starts unheld at 0, and
  // the unique_ptr owns it.
  EXPECT_EQ(copy->referenceCount, 0);
}

}  // namespace

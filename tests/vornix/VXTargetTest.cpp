/*
 * Tests the type system for script objects: parsing type names with size suffixes, the descriptor
 * registry, property, slot and signal tables, object creation, text form, parsing, interfaces and
 * reference counting. The types come from ScriptTestClasses, whose descriptors are built once and
 * registered by name. FindType and Create look a full type name up in that registry and choose a
 * size variant. Objects report their life-cycle steps through the shared Journal.
 */
#include "vornix/VXTarget.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/FatalCatcher.h"
#include "tests/vornix/ScriptTestClasses.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"

namespace {

using namespace ScriptTest;

std::string text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

class Targets : public ::testing::Test {
 protected:
  // Clearing the shared Journal keeps entries from earlier tests out of each comparison.
  void SetUp() override { Journal().clear(); }
  VXEngine engine{64, 10, 1};
};

// An X followed by digits marks the size: it is dropped from the name and moved to the end of the
// type name, so StateSwitchX4DMI_AND_Data_Ref gives size 4 and a type name ending in RefX. Without
// that X, only trailing digits count, and leading zeros are read, so CaseX00016 gives 16. An X
// with no digits after it, as in TimerX and Mix3X, leaves the text whole with size 0.
TEST(TypeNames, ParseIntoNameTypeNameAndSize) {
  struct Case {
    const char* full;
    const char* name;
    const char* typeName;
    std::int32_t size;
  };
  const Case cases[] = {
      {"StateSwitchX4DMI_AND_Data_Ref", "StateSwitchDMI_AND_Data_Ref", "StateSwitchDMI_AND_Data_RefX", 4},
      {"CaseX8", "Case", "CaseX", 8},
      {"ArrayINT16", "ArrayINT", "ArrayINT", 16},
      {"X5", "X", "X", 5},
      {"12", "", "", 12},
      {"TimerX", "TimerX", "TimerX", 0},
      {"Timer", "Timer", "Timer", 0},
      {"Mix3X", "Mix3X", "Mix3X", 0},  // an X without digits: digits elsewhere are not read
      {"CaseX00016", "Case", "CaseX", 16},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    VXStr name;
    VXStr typeName;
    std::int32_t size = -1;
    ASSERT_TRUE(VXTarget::ParseTypeName(c.full, name, typeName, size)) << c.full;
    EXPECT_EQ(text(name), c.name) << c.full;
    EXPECT_EQ(text(typeName), c.typeName) << c.full;
    EXPECT_EQ(size, c.size) << c.full;
  }
  // Six digits are refused whatever their value, even 000004, so the limit is on digit count; five
  // digits still parse.
  for (const char* tooLong : {"CaseX123456", "ArrayINT999999", "StateSwitchX000004DMI"}) {
    VXStr name;
    VXStr typeName;
    std::int32_t size = 0;
    EXPECT_FALSE(VXTarget::ParseTypeName(tooLong, name, typeName, size)) << tooLong;
  }
}

// A registered full type name wins over a stripped one. A name without a size takes the type's
// first size variant (Case gives 2, Sized gives 4), and a size above the largest variant is
// refused. Create must fail exactly when FindType does, and must give the object the size found.
TEST_F(Targets, SkeletonTypeNamesFindTheirTypeAndSize) {
  struct Case {
    const char* full;
    const char* type;  // null: no type
    std::int32_t size;
  };
  const Case cases[] = {
      {"CaseX8", "CaseX", 8},  // CaseX is registered, so it wins over Case
      {"Case4", "Case", 4},
      {"Case", "Case", 2},  // the first size variant
      {"StateSwitchX4DMI_AND_Data_Ref", "StateSwitchDMI_AND_Data_RefX", 4},
      {"ArrayINT16", "ArrayINT", 16},
      {"ArrayINT", "ArrayINT", 8},
      {"MechanicsBase8", "MechanicsBase8", 8},  // found under the full text; the size still applies
      {"TimerX", "TimerX", 0},
      {"Sized", "Sized", 4},
      {"NoSuchType", nullptr, 0},
      {"X5", nullptr, 0},
      {"12", nullptr, 0},
      // Sizes beyond the largest variant would walk past the objects' arrays.
      {"CaseX16", nullptr, 0},
      {"ArrayINT64", nullptr, 0},
      {"ArrayINT99999", nullptr, 0},
      {"ArrayINT123456", nullptr, 0},
      {"Timer70000", nullptr, 0},
  };
  for (const Case& c : cases) {
    VXTargetDesc* desc = nullptr;
    std::int32_t size = -1;
    const bool found = VXTarget::FindType(c.full, desc, size);
    EXPECT_EQ(found, c.type != nullptr) << c.full;
    if (found && c.type != nullptr) {
      EXPECT_EQ(text(desc->typeName), c.type) << c.full;
      EXPECT_EQ(size, c.size) << c.full;
    }
    VXTarget* object = VXTarget::Create(&engine, c.full, VXStr::Ref("o"), false);
    EXPECT_EQ(object != nullptr, c.type != nullptr) << c.full;
    if (object != nullptr) {
      EXPECT_EQ(object->GetSize(), c.size);
    }
  }
}

TEST(TypeDescriptors, PairedFamiliesInterleaveAndAreRenumbered) {
  struct Case {
    const VXTargetDesc* desc;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {Paired::GetDescStatic(), {"P", "Q", "A0", "B0", "A1", "B1", "A2", "B2"}},
      // Keys 1001 * i, and a + 1000 k + i for the k-th B: Q (declared between
      // the families) sorts after them.
      {PairedMixed::GetDescStatic(), {"P", "A0", "B0", "A1", "B1", "A2", "B2", "Q"}},
  };
  // After sorting, each property's index is reset to its new position, which the loop checks along
  // with the order.
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < c.desc->properties.count; ++i) {
      names.push_back(text(c.desc->properties[i].name));
      EXPECT_EQ(c.desc->properties[i].index, i);
    }
    EXPECT_EQ(names, c.names);
  }
}

// In the sorted order P, Q, A0, B0, A1, B1, the property B1 sits at 5 and its setter writes b[1].
// Index 8 is one past the eight properties, so no pointer comes back.
TEST_F(Targets, PropertyAccessFollowsTheSortedOrder) {
  auto* paired = static_cast<Paired*>(VXTarget::Create(&engine, "Paired", VXStr::Ref("p"), false));
  ASSERT_NE(paired, nullptr);
  const std::int32_t b1 = paired->FindProperty(VXStr::Ref("B1"));
  ASSERT_EQ(b1, 5);
  const std::int64_t value = 77;
  paired->GetProperty(static_cast<std::uint32_t>(b1)).setter.Call(paired, &value);
  EXPECT_EQ(paired->b[1], 77);
  EXPECT_EQ(paired->GetPropertyPointer(static_cast<std::uint32_t>(b1)), &paired->b[1]);
  EXPECT_EQ(paired->GetPropertyPointer(8), nullptr);
  EXPECT_EQ(paired->FindProperty(VXStr::Ref("B")), -1);  // names, not base names
}

// Negative places are skipped and the rest keep their order. Each call replaces the earlier list,
// so the second call leaves 16 and 2, and the largest size is the biggest value, not the last.
TEST(TypeDescriptors, MultiSizesSkipNegativePlaces) {
  VXTargetDesc desc;
  desc.SetMultiSizes(4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  ASSERT_EQ(desc.sizes.count, 2);
  EXPECT_EQ(desc.sizes[0], 4);
  EXPECT_EQ(desc.sizes[1], 8);
  desc.SetMultiSizes(-1, 16, -1, 2);
  ASSERT_EQ(desc.sizes.count, 2);
  EXPECT_EQ(desc.sizes[0], 16);
  EXPECT_EQ(desc.GetLargestSize(), 16);
}

// The four set ports share the base name "set" and carry port numbers 0 to 3; slots that are not
// ports have -1.
TEST(TypeDescriptors, PortsKeepTheirDeclarationAndNumbering) {
  const VXTargetDesc* desc = Relay::GetDescStatic();
  struct Port {
    const char* name;
    const char* base;
    std::int32_t port;
    const char* valueType;
  };
  const Port slots[] = {{"in", "in", -1, "Jy::s64"},   {"ping", "ping", -1, "void"},
                        {"set1", "set", 0, "Jy::s64"}, {"set2", "set", 1, "Jy::s64"},
                        {"set3", "set", 2, "Jy::s64"}, {"set4", "set", 3, "Jy::s64"}};
  ASSERT_EQ(desc->slots.count, 6);
  for (std::int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(desc->slots[i].index, i);
    EXPECT_EQ(text(desc->slots[i].name), slots[i].name);
    EXPECT_EQ(text(desc->slots[i].baseName), slots[i].base);
    EXPECT_EQ(desc->slots[i].portNumber, slots[i].port);
    EXPECT_EQ(text(desc->slots[i].valueType), slots[i].valueType);
  }
  ASSERT_EQ(desc->signals.count, 3);
  EXPECT_EQ(text(desc->signals[2].valueType), "void");
  ASSERT_EQ(desc->properties.count, 5);
  EXPECT_EQ(text(desc->properties[1].name), "item1");
  EXPECT_EQ(text(desc->properties[1].signature), "s64");
  EXPECT_EQ(desc->properties[1].flags, VXPropertyDesc::kSaved);
  // A derived type starts from its base's ports and lists both descriptors.
  const VXTargetDesc* caseX = CaseX::GetDescStatic();
  // CaseX lists Case first in ownAndBase, and IsInstanceOf holds from derived to base only.
  EXPECT_EQ(caseX->properties.count, 8);
  ASSERT_EQ(caseX->ownAndBase.count, 2);
  EXPECT_EQ(caseX->ownAndBase[0], Case::GetDescStatic());
  EXPECT_TRUE(VXTarget::IsInstanceOf(caseX, VXStr::Ref("Case")));
  EXPECT_FALSE(VXTarget::IsInstanceOf(Case::GetDescStatic(), VXStr::Ref("CaseX")));
}

// A new Relay starts at its declared defaults, the default reset order and no object index. set3
// is port 2, so its setter writes items[2], and SetPropertiesToDefault restores both changed
// members.
TEST_F(Targets, ObjectsStartAtTheirDefaultsAndSlotsReachTheirMembers) {
  auto* relay = static_cast<Relay*>(VXTarget::Create(&engine, "Relay", VXStr::Ref("r"), false));
  ASSERT_NE(relay, nullptr);
  EXPECT_EQ(relay->last, -1);
  EXPECT_EQ(relay->GetResetOrder(), VXTarget::kDefaultResetOrder);
  EXPECT_EQ(VXTarget::kDefaultResetOrder, 128);
  EXPECT_EQ(relay->GetObjectIndex(), VXTarget::kNoObjectIndex);
  const std::int64_t seven = 7;
  relay->GetSlot(static_cast<std::uint32_t>(relay->FindSlot(VXStr::Ref("set3")))).setter.Call(relay, &seven);
  EXPECT_EQ(relay->items[2], 7);
  relay->last = 5;
  relay->items[2] = 1;
  relay->SetPropertiesToDefault(true);
  EXPECT_EQ(relay->last, -1);
  EXPECT_EQ(relay->items[2], 0);

  const VXSlotDesc bound = relay->GetSlot(0);
  EXPECT_EQ(bound.setter.object, relay);
  // An index past the slots gives a descriptor with index -1 and no setter function rather than a
  // fault.
  const VXSlotDesc invalid = relay->GetSlot(99);
  EXPECT_EQ(invalid.index, -1);
  EXPECT_EQ(invalid.setter.function, nullptr);
  EXPECT_EQ(relay->GetSignal(99).index, -1);
}

// The text form is "[type]name = ", then one line per property in braces, with floats at three
// decimals. Case2 shows its base type name and only the two properties within its size.
TEST_F(Targets, ToStringListsThePropertiesWithinTheSize) {
  VXTarget* timer = VXTarget::Create(&engine, "Timer", VXStr::Ref("t1"), false);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(text(timer->ToString()), "[Timer]t1 = \n{\ninterval = 1.500\n}\n");
  VXTarget* small = VXTarget::Create(&engine, "Case2", VXStr::Ref("c"), false);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(text(small->ToString()), "[Case]c = \n{\nvalue0 = 0\nvalue1 = 0\n}\n");
}

// Parse builds the object from the braces and runs the pre, init and post steps in that order,
// setting one life flag for each. Every bad text below yields null, while "[Timer]=" shows that an
// empty name with no braces is accepted.
TEST_F(Targets, ParseMakesAnObjectFromItsTextAndRunsItsLifeCycle) {
  VXTarget* timer = VXTarget::Parse(&engine, "[Timer]t1 = {interval = 3}");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(text(timer->GetName()), "t1");
  EXPECT_EQ(text(timer->GetDesc()->typeName), "Timer");
  EXPECT_EQ(Journal(), (std::vector<std::string>{"t1:pre", "t1:init", "t1:post"}));
  EXPECT_EQ(timer->GetLifeFlags(),
            VXTarget::kPreInitialized | VXTarget::kInitialized | VXTarget::kPostInitialized);
  for (const char* bad : {"", "Timer]t1 = {}", "[Timer t1 = {}", "[Timer]t1", "[Ti=mer]t1", "[Nope]n = {}"}) {
    EXPECT_EQ(VXTarget::Parse(&engine, bad), nullptr) << bad;
  }
  EXPECT_EQ(VXTarget::Parse(&engine, Jy::PureString()), nullptr);
  EXPECT_NE(VXTarget::Parse(&engine, "[Timer]="), nullptr);  // an empty name
}

// GetInterface returns the part of the object that implements the interface, or null when the type
// does not implement it. Relay's Greet reports the object's name.
TEST_F(Targets, InterfaceCastsReachTheImplementingPart) {
  VXTarget* relay = VXTarget::Create(&engine, "Relay", VXStr::Ref("r7"), false);
  VXTarget* timer = VXTarget::Create(&engine, "Timer", VXStr::Ref("t"), false);
  ASSERT_NE(relay->GetInterface<Greeter>(), nullptr);
  EXPECT_EQ(relay->GetInterface<Greeter>()->Greet(), "relay r7");
  EXPECT_EQ(timer->GetInterface<Greeter>(), nullptr);
  EXPECT_EQ(relay->GetInterface<Unused>(), nullptr);
}

// The Journal is cleared after Create so that only the destruction entry remains. The count starts
// at zero here: after two AddRef calls the first RemoveRef returns 1 and nothing else happens, and
// the second reaches 0 and destroys the object.
TEST_F(Targets, TheReferenceCountEndsTheObjectAtZero) {
  VXTarget* timer = VXTarget::Create(&engine, "Timer", VXStr::Ref("t"), true);
  Journal().clear();
  timer->AddRef();
  timer->AddRef();
  EXPECT_EQ(timer->RemoveRef(), 1);
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(timer->RemoveRef(), 0);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"t:destroyed"}));
}

// Deinit empties the descriptor. Once its registry entry is removed, GetDescStatic rebuilds the
// same object with its eight sorted properties and registers it again, which restores the registry
// count.
TEST(TypeRegistry, DeinitAndSetUpAgainGiveTheSameDescriptor) {
  VXTargetDesc* desc = Paired::GetDescStatic();
  const std::int32_t before = VXTarget::GetRegistry().map.Count();
  desc->Deinit();
  EXPECT_EQ(desc->properties.count, 0);
  VXTarget::GetRegistry().map.RemoveAt(VXTarget::GetRegistry().map.Find(VXStr::Ref("Paired")));
  EXPECT_EQ(Paired::GetDescStatic(), desc);
  EXPECT_EQ(desc->properties.count, 8);
  EXPECT_EQ(text(desc->properties[3].name), "B0");
  EXPECT_EQ(VXTarget::GetRegistry().map.Count(), before);
  VXTypeInitializer::Get().InitializeTypes();
  EXPECT_GE(VXTarget::FindTypeIndex(VXStr::Ref("Paired")), 0);
  EXPECT_EQ(VXTarget::FindTypeIndex(VXStr::Ref("NoSuchType")), -1);
}

// Each descriptor's type index must equal its registry position, and the keys must rise strictly
// in VXCompareStr order.
TEST(TypeRegistry, TypeIndicesAreRegistryPositionsInNameOrder) {
  VXTypeInitializer::Get().InitializeTypes();
  const VXMap<VXStr, VXTargetDesc*>& map = VXTarget::GetRegistry().map;
  for (std::int32_t i = 0; i < map.Count(); ++i) {
    EXPECT_EQ(map.At(i).value->typeIndex, i);
    if (i > 0) {
      EXPECT_LT(VXCompareStr(map.At(i - 1).key, map.At(i).key), 0);
    }
  }
}

}  // namespace

namespace {

// Each N makes a distinct type, so each Kind<N> asks for an interface id of its own.
template <int N>
struct Kind {};

template <int... N>
std::vector<std::int32_t> IdsOf(std::integer_sequence<int, N...>) {
  return {Interface<Kind<N>>::StaticGetInterfaceID()...};
}

// One registration beyond kMaxFunctions is fatal. Interface ids are handed out on first request,
// and the three kinds below take the first three. Kind<0> to Kind<4> then get 3 to 7, and a sixth
// new kind is fatal.
TEST(TypeRegistry, RegistrationsAndInterfaceKindsStopAtTheirBounds) {
  VXTypeInitializer initializer;
  for (std::int32_t i = 0; i < VXTypeInitializer::kMaxFunctions; ++i)
    initializer.Add(&ScriptTest::Timer::GetDescStatic);
  EXPECT_EQ(initializer.GetCount(), VXTypeInitializer::kMaxFunctions);
  EXPECT_FATAL(initializer.Add(&ScriptTest::Timer::GetDescStatic));

  // The kinds of the other tests first, so that this one hands out the rest.
  const std::int32_t greeter = Interface<ScriptTest::Greeter>::StaticGetInterfaceID();
  const std::int32_t unused = Interface<ScriptTest::Unused>::StaticGetInterfaceID();
  EXPECT_NE(greeter, unused);
  const std::int32_t resource = Interface<VXResource>::StaticGetInterfaceID();
  EXPECT_NE(resource, greeter);
  EXPECT_NE(resource, unused);
  const std::vector<std::int32_t> ids = IdsOf(std::make_integer_sequence<int, 5>());
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<std::int32_t>(i) + 3);
  EXPECT_FATAL(Interface<Kind<5>>::StaticGetInterfaceID());
}

}  // namespace
